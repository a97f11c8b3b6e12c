#pragma once
// CHyperLink: a link label. A click, or Space or Enter while it has the keyboard focus, opens
// its URL through the desktop's opener (web and mail links only, as the HTML view does), or,
// when the URL is the word "save", reaches the parent as a button event with the link's id.
// A disabled link neither changes colour nor reacts. GUI thread only.
#include <wx/control.h>

class CHyperLink : public wxControl
{
public:
    CHyperLink() = default;   // for the toolkit's object factory
    CHyperLink(wxWindow* pParent, wxWindowID id, const wxString& strLabel, const wxString& strUrl);

    // Measures the label in the link font and repaints.
    void Update() override;
    const wxString& GetUrl() const { return m_Url; }
    // The colour of a link at rest on the current theme.
    static wxColour RestColour();

protected:
    wxSize DoGetBestSize() const override { return m_Size; }

private:
    static wxFont LinkFont();
    void OnPaint(wxPaintEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void Activate();

    wxSize m_Size;
    wxString m_Url;

    wxDECLARE_DYNAMIC_CLASS(CHyperLink);
    wxDECLARE_EVENT_TABLE();
};
