#pragma once
// Text for an HTML page: what a skin, a translation or a calendar says is shown, never read as
// markup.
#include <wx/string.h>

// The text with &, <, >, " and ' written as entities.
inline wxString EscapeHtml(const wxString& strText)
{
    wxString result;
    result.reserve(strText.length());
    for (wxUniChar c : strText)
    {
        switch (c.GetValue())
        {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&#39;"; break;
        default: result += c;
        }
    }
    return result;
}

// The text of a page with the entities above written as characters again.
inline wxString UnescapeHtml(wxString strText)
{
    strText.Replace("&lt;", "<");
    strText.Replace("&gt;", ">");
    strText.Replace("&quot;", "\"");
    strText.Replace("&#39;", "'");
    strText.Replace("&amp;", "&");   // last: "&amp;lt;" stands for "&lt;"
    return strText;
}
