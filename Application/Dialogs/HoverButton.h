#pragma once
// CHoverButton: a side-bar button drawn from images: a background, an icon and an engraved
// caption under it. The hover buttons of one sizer act as a radio group: the one clicked (or
// made active by code) is drawn selected, and the one right below it draws its top background.
// A filler (bDummyAtBottom) draws only its background and ignores input. A click, or Space or
// Enter while it has the keyboard focus, sends wxEVT_BUTTON with the control's id.
//
// Images come from the resource archive: <image>-normal.png and <image>-hover.png for the icon,
// <bg>-normal.png and <bg>-top.png for the background. GUI thread only.
#include <wx/control.h>
#include <wx/image.h>

class CHoverButton : public wxControl
{
public:
    CHoverButton() = default;   // for the toolkit's object factory
    CHoverButton(const wxString& strName, wxWindow* pParent, wxWindowID id, const wxString& strImage,
                 const wxString& strBg, bool bDummyAtBottom);

    void LoadBitmap(const wxString& strImage, const wxString& strBg);
    // Makes this the group's active button.
    void SetActive();
    void ShowNoName() { m_NoName = true; }
    void SetIconOffset(const wxPoint& offset) { m_IconOffset = offset; }

    bool IsSelected() const { return m_Selected; }
    bool IsAsTop() const { return m_AsTop; }
    bool IsHover() const { return m_Hover; }
    bool AcceptsFocus() const override { return !m_DummyAtBottom; }

    // The caption as it is drawn in the width: upper case, its first space turned into a line
    // break when it is too wide, a single long word cut and ended with "...".
    static wxString FitCaption(wxDC& dc, const wxString& strName, int width);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void Activate();
    void UpdateOtherButtonStates();

    wxImage m_BitmapNormal;
    wxImage m_BitmapHover;
    wxImage m_BitmapTopBg;
    wxImage m_BitmapNormalBg;
    wxString m_Name;
    wxPoint m_IconOffset;
    bool m_NoName = false;
    bool m_Selected = false;
    bool m_AsTop = false;
    bool m_Hover = false;
    bool m_DummyAtBottom = false;

    wxDECLARE_DYNAMIC_CLASS(CHoverButton);
    wxDECLARE_EVENT_TABLE();
};
