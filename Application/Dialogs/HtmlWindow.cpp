#include "Application/Dialogs/HtmlWindow.h"

#include "Application/Control/AppContext.h"
#include "Application/Core/HtmlEscape.h"
#include "Application/Core/Log.h"

namespace
{
// The scheme of a link ("http", "mailto"), lower case; empty when it has none.
wxString SchemeOf(const wxString& target)
{
    const wxString trimmed = wxString(target).Trim(false);
    size_t i = 0;
    for (; i < trimmed.length(); ++i)
    {
        const wxUniChar c = trimmed[i];
        if (c == ':')
            break;
        if (!(wxIsalnum(c) || c == '+' || c == '-' || c == '.'))
            return wxString();
    }
    // A single letter before ":" would be a drive, not a scheme; none here, but no harm.
    return i < trimmed.length() && i > 1 ? trimmed.Left(i).Lower() : wxString();
}
}   // namespace

CHtmlWindow::CHtmlWindow(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& strName)
    : wxHtmlWindow(pParent, id, pos, size, style, strName)
{
    static const int sizes[7] = {7, 8, 10, 12, 16, 22, 30};
    SetFonts(wxString(), wxString(), sizes);
}

CHtmlWindow::eLinkKind CHtmlWindow::ClassifyLink(const wxString& strTarget)
{
    const wxString scheme = SchemeOf(strTarget);
    if (scheme == "http" || scheme == "https" || scheme == "mailto")
        return LINK_EXTERNAL;
    if (scheme.empty())
        return LINK_INTERNAL;   // an anchor or a page beside the current one
    return LINK_REFUSED;
}

bool CHtmlWindow::OpenExternalLink(const wxString& strTarget)
{
    if (ClassifyLink(strTarget) != LINK_EXTERNAL)
    {
        CLog::WarningArgs("The link \"%s\" is not opened: only web and mail links are", strTarget);
        return false;
    }
    CAppContext::Get().LaunchBrowser(strTarget);
    return true;
}

void CHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    const wxString target = link.GetHref();
    switch (ClassifyLink(target))
    {
    case LINK_EXTERNAL: (void)OpenExternalLink(target); break;
    case LINK_INTERNAL: wxHtmlWindow::OnLinkClicked(link); break;
    case LINK_REFUSED: CLog::WarningArgs("The link \"%s\" is not followed", target); break;
    }
}

wxHtmlOpeningStatus CHtmlWindow::OnOpeningURL(wxHtmlURLType, const wxString& url, wxString*) const
{
    // Local files, the program's archives and pages in memory only: nothing from the network.
    const wxString scheme = SchemeOf(url);
    if (scheme.empty() || scheme == "file" || scheme == "memory" || scheme == "zip")
        return wxHTML_OPEN;
    CLog::DebugArgs("The HTML view does not load \"%s\"", url);
    return wxHTML_BLOCK;
}

wxString CHtmlWindow::Escape(const wxString& strText)
{
    return EscapeHtml(strText);
}
