#pragma once
// CToolButton: a toolbar button of the manager window: an icon with a small upper-case caption
// under it (as high as the caption needs), with hover, pressed, toggled and disabled looks. Releasing the left button over
// it, or Space or Enter while it has the keyboard focus, sends wxEVT_BUTTON with its id.
// Images: <image>-normal.png and <image>-hover.png of the resource archive. GUI thread only.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>

class CToolButton : public wxControl
{
public:
    CToolButton() = default;   // for the toolkit's object factory
    CToolButton(wxWindow* pParent, wxWindowID id, const wxString& strImage);

    void LoadBitmap(const wxString& strImage);
    // Sets the caption and tooltip, measures the drawn caption once and resizes.
    void SetLabel(const wxString& strLabel) override;
    void SetToggle(bool bOn);
    void SetEnabled(bool bOn);
    bool IsToggled() const { return m_Toggled; }
    bool IsButtonEnabled() const { return m_Enabled; }
    const wxString& GetUpperText() const { return m_UpperText; }
    // The caption's font: the theme's small text (its own font one step smaller), 8 points at
    // the least.
    const wxFont& GetCaptionFont() const { return m_Font; }
    // Repaints done since construction (tests).
    int GetPaintCount() const { return m_PaintCount; }

    // The caption fitted to 45 pixels (times the display scale): one line break at most, at
    // the space whose left part fits, else at the first space; its size in rSize, 10 pixels
    // wider when it comes within 10 of the limit.
    static wxString AdjustAndCalcTextSize(wxDC& dc, const wxString& strText, wxSize& rSize);

protected:
    wxSize DoGetBestSize() const override;

private:
    wxString CalculateText(wxSize& rSize) const;
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void SendClick();

    wxBitmap m_BitmapNormal;
    wxBitmap m_BitmapHover;
    wxBitmap m_BitmapDisabled;
    bool m_Hover = false;
    bool m_Down = false;
    bool m_Toggled = false;
    bool m_Enabled = true;
    wxString m_UpperText;
    wxFont m_Font;
    int m_PaintCount = 0;

    wxDECLARE_DYNAMIC_CLASS(CToolButton);
    wxDECLARE_EVENT_TABLE();
};
