#include "Application/Dialogs/ToolButton.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>

#include "Application/Dialogs/ControlKeys.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Windows/WindowBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(CToolButton, wxControl);

wxBEGIN_EVENT_TABLE(CToolButton, wxControl)
    EVT_PAINT(CToolButton::OnPaint)
    EVT_ERASE_BACKGROUND(CToolButton::OnEraseBackground)
    EVT_ENTER_WINDOW(CToolButton::OnEnter)
    EVT_LEAVE_WINDOW(CToolButton::OnLeave)
    EVT_LEFT_DOWN(CToolButton::OnLeftDown)
    EVT_LEFT_UP(CToolButton::OnLeftUp)
    EVT_KEY_DOWN(CToolButton::OnKeyDown)
    EVT_SET_FOCUS(CToolButton::OnFocus)
    EVT_KILL_FOCUS(CToolButton::OnFocus)
wxEND_EVENT_TABLE()

namespace
{
int Limit()
{
    return static_cast<int>(45 * CUtil::GetDPIScale());
}
}   // namespace

CToolButton::CToolButton(wxWindow* pParent, wxWindowID id, const wxString& strImage)
    : wxControl(pParent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS, wxDefaultValidator,
                wxString())
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);   // painted whole, from images
    LoadBitmap(strImage);
    m_Font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Smaller();
    if (m_Font.GetFractionalPointSize() < 8)
        m_Font.SetFractionalPointSize(8);
    SetInitialSize(DoGetBestSize());
}

void CToolButton::LoadBitmap(const wxString& strImage)
{
    m_BitmapNormal = CImageTools::LoadBitmapFromResources(strImage + "-normal.png", true, false);
    m_BitmapHover = CImageTools::LoadBitmapFromResources(strImage + "-hover.png", true, false);
    if (m_BitmapNormal.IsOk())
    {
        wxImage faded = CImageTools::CopyImage(m_BitmapNormal.ConvertToImage());
        if (!faded.HasAlpha())
            faded.InitAlpha();
        CImageTools::MultiplyAlpha(0.2, faded);
        m_BitmapDisabled = wxBitmap(faded, 32);
    }
}

void CToolButton::SetLabel(const wxString& strLabel)
{
    wxControl::SetLabel(strLabel);
    SetToolTip(strLabel);
    wxSize size;
    m_UpperText = CalculateText(size);
    SetMinSize(DoGetBestSize());
    InvalidateBestSize();
}

void CToolButton::SetToggle(bool bOn)
{
    m_Toggled = bOn;
    Refresh();
}

void CToolButton::SetEnabled(bool bOn)
{
    if (bOn == m_Enabled)
        return;
    m_Enabled = bOn;
    Enable(bOn);
    Refresh();
}

wxString CToolButton::CalculateText(wxSize& rSize) const
{
    wxBitmap bitmap = CImageTools::CreateBitmap(1, 1, 255);
    wxMemoryDC dc(bitmap);
    dc.SetFont(m_Font);
    return AdjustAndCalcTextSize(dc, GetLabel().Upper(), rSize);
}

wxString CToolButton::AdjustAndCalcTextSize(wxDC& dc, const wxString& strText, wxSize& rSize)
{
    const int limit = Limit();
    wxString text = strText;
    rSize = dc.GetMultiLineTextExtent(text);
    if (rSize.x > limit && text.Find(' ') != wxNOT_FOUND)
    {
        size_t breakAt = text.find(' ');   // when no left part fits: the first space
        for (size_t space = text.rfind(' '); space != wxString::npos; space = space ? text.rfind(' ', space - 1) : wxString::npos)
        {
            if (dc.GetTextExtent(text.Left(space)).x <= limit)
            {
                breakAt = space;
                break;
            }
            if (space == 0)
                break;
        }
        text[breakAt] = '\n';
        rSize = dc.GetMultiLineTextExtent(text);
    }
    if (rSize.x + 10 >= limit)
        rSize.x += 10;
    return text;
}

wxSize CToolButton::DoGetBestSize() const
{
    const double s = CUtil::GetDPIScale();
    wxSize text;
    if (!GetLabel().empty())
        (void)CalculateText(text);
    const int icon = m_BitmapNormal.IsOk() ? m_BitmapNormal.GetHeight() : 0;
    return wxSize(std::max(text.x, Limit()), std::max(static_cast<int>(57 * s), icon + 5 + text.y + 2));
}

void CToolButton::OnPaint(wxPaintEvent&)
{
    wxStopWatch watch;
    ++m_PaintCount;
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const bool dark = CWindowBase::IsDarkMode();
    const wxColour frame = dark ? wxColour(100, 100, 100) : wxColour(200, 200, 200);
    const wxColour first = dark ? wxColour(0, 0, 0) : wxColour(240, 240, 240);
    // On the frame of a pressed or toggled button the caption takes the theme's strongest ink:
    // the grey of a button at rest reads at only 3.5:1 there.
    const bool onFrame = m_Down || m_Toggled;
    const wxColour second = !m_Enabled ? (dark ? wxColour(120, 120, 120) : wxColour(160, 160, 160))
                            : onFrame  ? (dark ? wxColour(240, 240, 240) : wxColour(40, 40, 40))
                                       : (dark ? wxColour(200, 200, 200) : wxColour(100, 100, 100));
    const wxSize size = GetClientSize();
    const int iconWidth = m_BitmapNormal.IsOk() ? m_BitmapNormal.GetWidth() : 0;
    const int iconHeight = m_BitmapNormal.IsOk() ? m_BitmapNormal.GetHeight() : 0;
    wxPoint icon(size.x / 2 - iconWidth / 2, 2);
    const bool pressedOnly = m_Down && !m_Toggled;
    if (onFrame)
    {
        dc.SetPen(wxPen(frame, 1));
        dc.SetBrush(wxBrush(frame));
        dc.DrawRoundedRectangle(0, 1, size.x, GetBestSize().y - 2, 3);
        if (pressedOnly)
            icon += wxPoint(1, 1);
    }
    const wxBitmap& bitmap = !m_Enabled ? m_BitmapDisabled : (m_Hover || m_Toggled) ? m_BitmapHover : m_BitmapNormal;
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, icon, true);

    dc.SetFont(m_Font);
    const wxRect area = pressedOnly ? wxRect(1, iconHeight + 6, size.x, size.y) : wxRect(0, iconHeight + 5, size.x, size.y);
    dc.SetTextForeground(first);
    dc.DrawLabel(m_UpperText, area, wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
    dc.SetTextForeground(second);
    dc.DrawLabel(m_UpperText, wxRect(area.x, area.y - 1, area.width, area.height), wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
    if (HasFocus())
        wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(size).Deflate(1));
    CLog::DebugArgs("Painting %s took %i ms", GetLabel(), static_cast<int>(watch.Time()));
}

void CToolButton::OnEnter(wxMouseEvent&)
{
    m_Hover = true;
    Refresh();
}

void CToolButton::OnLeave(wxMouseEvent&)
{
    m_Hover = false;
    m_Down = false;
    Refresh();
}

void CToolButton::OnLeftDown(wxMouseEvent&)
{
    m_Down = true;
    Refresh();
}

void CToolButton::SendClick()
{
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void CToolButton::OnLeftUp(wxMouseEvent&)
{
    m_Down = false;
    Refresh();
    SendClick();
}

void CToolButton::OnKeyDown(wxKeyEvent& event)
{
    if (!HandleControlKey(this, event, [this] { if (m_Enabled) SendClick(); }))
        event.Skip();
}

void CToolButton::OnFocus(wxFocusEvent& event)
{
    Refresh();
    event.Skip();
}
