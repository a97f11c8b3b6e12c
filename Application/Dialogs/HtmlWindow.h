#pragma once
// CHtmlWindow: the toolkit's HTML view with fixed font sizes and safe link handling, for the
// about box and the skin details. It runs no scripts (the view has none) and loads nothing from
// the network: pages, images and frames are read only from local files and the program's
// archives. A click on a web or mail link (http:, https:, mailto:) hands the link to the
// desktop's opener; an anchor or a relative page is followed inside the view; any other link is
// logged and ignored. Texts from skins, translations or calendars go into a page through
// Escape. GUI thread only.
#include <wx/html/htmlwin.h>

class CHtmlWindow : public wxHtmlWindow
{
public:
    CHtmlWindow(wxWindow* pParent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxHW_DEFAULT_STYLE,
                const wxString& strName = "htmlWindow");

    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType type, const wxString& url, wxString* redirect) const override;

    // The kind of a link target: a web or mail link for the desktop's opener, one the view
    // follows itself, or one that is refused.
    enum eLinkKind
    {
        LINK_EXTERNAL,
        LINK_INTERNAL,
        LINK_REFUSED,
    };
    static eLinkKind ClassifyLink(const wxString& strTarget);
    // Hands an http, https or mailto link to the desktop's opener (through the application's
    // browser launch); any other link is logged and ignored. True when it was handed on.
    static bool OpenExternalLink(const wxString& strTarget);
    // The text with &, <, >, " and ' written as entities, for a page.
    static wxString Escape(const wxString& strText);
};
