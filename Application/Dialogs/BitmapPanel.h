#pragma once
// CBitmapPanel: a panel whose background is drawn from three images of the resource archive: a
// start piece, a centre piece repeated along the panel and an end piece, left to right or top to
// bottom. Children are placed on it by the caller. Every bitmap panel has the id 5108.
// GUI thread only.
#include <wx/image.h>
#include <wx/panel.h>

class CBitmapPanel : public wxPanel
{
public:
    static constexpr int c_Id = 5108;

    CBitmapPanel() = default;   // for the toolkit's object factory
    CBitmapPanel(wxWindow* pParent, bool bVertical, const wxSize& size);

    // Full file names of the archive ("button-settings-bg-top.png"); inverted on a dark theme
    // when the archive has no dark variant. Set them before the panel is shown.
    void SetStartImage(const wxString& strName);
    void SetCenterImage(const wxString& strName);
    void SetEndImage(const wxString& strName);
    // The pieces themselves (tests and callers with images of their own).
    void SetImages(const wxImage& start, const wxImage& center, const wxImage& end);

    // Draws the background of a panel of the size into the drawing context.
    void DrawBackground(wxDC& dc, const wxSize& size) const;

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxImage m_BitmapStart;
    wxImage m_BitmapCenter;
    wxImage m_BitmapEnd;
    bool m_bVertical = false;

    wxDECLARE_DYNAMIC_CLASS(CBitmapPanel);
    wxDECLARE_EVENT_TABLE();
};
