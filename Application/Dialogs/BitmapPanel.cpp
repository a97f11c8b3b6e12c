/*
 * Stores three images and paints them, in DrawBackground, over a fill of the panel's background
 * colour. The setters only replace the stored images and request no repaint. The erase handler
 * does the drawing at the current client size, while the paint handler draws nothing itself.
 */
#include "Application/Dialogs/BitmapPanel.h"

#include <wx/dcclient.h>

#include "Application/Skins/ImageTools.h"

wxIMPLEMENT_DYNAMIC_CLASS(CBitmapPanel, wxPanel);

wxBEGIN_EVENT_TABLE(CBitmapPanel, wxPanel)
    EVT_ERASE_BACKGROUND(CBitmapPanel::OnEraseBackground)
    EVT_PAINT(CBitmapPanel::OnPaint)
wxEND_EVENT_TABLE()

CBitmapPanel::CBitmapPanel(wxWindow* pParent, bool bVertical, const wxSize& size) : m_bVertical(bVertical)
{
    // The background is drawn when the toolkit erases it.
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    // The position of the end piece and the cut of the last tile depend on the panel's size, so a
    // resize has to repaint everything, not just the newly uncovered strip.
    Create(pParent, c_Id, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE);
}

void CBitmapPanel::SetStartImage(const wxString& strName)
{
    m_BitmapStart = CImageTools::LoadImageFromResources(strName, true, true);
}

void CBitmapPanel::SetCenterImage(const wxString& strName)
{
    m_BitmapCenter = CImageTools::LoadImageFromResources(strName, true, true);
}

void CBitmapPanel::SetEndImage(const wxString& strName)
{
    m_BitmapEnd = CImageTools::LoadImageFromResources(strName, true, true);
}

void CBitmapPanel::SetImages(const wxImage& start, const wxImage& center, const wxImage& end)
{
    m_BitmapStart = start;
    m_BitmapCenter = center;
    m_BitmapEnd = end;
}

void CBitmapPanel::DrawBackground(wxDC& dc, const wxSize& size) const
{
    // The fill comes first, so that whatever the pieces leave uncovered, or a missing piece, shows
    // the background colour.
    const wxColour background = GetBackgroundColour();
    dc.SetPen(wxPen(background, 1));
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(wxPoint(0, 0), size);

    // An image that is not loaded counts as zero length, so the centre tiles extend into its
    // place.
    auto sizeOf = [](const wxImage& image) { return image.IsOk() ? image.GetSize() : wxSize(0, 0); };
    const wxSize start = sizeOf(m_BitmapStart), center = sizeOf(m_BitmapCenter), end = sizeOf(m_BitmapEnd);
    const int length = m_bVertical ? size.y : size.x;
    const int startLength = m_bVertical ? start.y : start.x;
    const int centerLength = m_bVertical ? center.y : center.x;
    const int endLength = m_bVertical ? end.y : end.x;
    auto at = [this](int p) { return m_bVertical ? wxPoint(0, p) : wxPoint(p, 0); };

    int p = 0;
    if (m_BitmapStart.IsOk())
    {
        dc.DrawBitmap(wxBitmap(m_BitmapStart), 0, 0, false);
        p += startLength;
    }
    // A zero length must be kept out: the loop below steps by it and would never end.
    if (m_BitmapCenter.IsOk() && centerLength > 0)
    {
        const wxBitmap tile(m_BitmapCenter);
        // Only whole tiles are drawn here. With length 100, start 10, centre 30 and end 20, tiles
        // go to 10 and 40, and p stops at 70 because 70 + 30 exceeds 80.
        for (; p + centerLength <= length - endLength; p += centerLength)
            dc.DrawBitmap(tile, at(p), false);
        // In that example the gap is 10. After the loop it is smaller than a tile, so the cut
        // stays inside the image; it is zero or negative when the tiles fit exactly or the panel
        // is too short.
        const int gap = length - p - endLength;
        if (gap > 0)
        {
            // The leading part of a tile fills what is left before the end piece.
            const wxRect part = m_bVertical ? wxRect(0, 0, center.x, gap) : wxRect(0, 0, gap, center.y);
            dc.DrawBitmap(wxBitmap(m_BitmapCenter.GetSubImage(part)), at(p), false);
        }
    }
    // Placed from the far edge, not from p, and drawn last: on a panel that is too short it covers
    // the start piece.
    if (m_BitmapEnd.IsOk())
        dc.DrawBitmap(wxBitmap(m_BitmapEnd), m_bVertical ? wxPoint(0, size.y - end.y) : wxPoint(size.x - end.x, 0),
                      false);
}

void CBitmapPanel::OnEraseBackground(wxEraseEvent& event)
{
    if (wxDC* dc = event.GetDC())
        DrawBackground(*dc, GetClientSize());
    else
    {
        wxClientDC client(this);
        DrawBackground(client, GetClientSize());
    }
}

void CBitmapPanel::OnPaint(wxPaintEvent&)
{
    // The paint context must be created even with nothing to draw, since that marks the damaged
    // area as painted.
    wxPaintDC dc(this);   // everything was drawn in the erase phase
}
