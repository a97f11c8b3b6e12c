// Texts from calendars placed among the program's own texts as isolated runs, and the pieces
// of such texts made ready for drawing one by one.
#include <algorithm>

#include "Application/Model/Util.h"

namespace
{
const wxUniChar c_LRM(0x200E);
const wxUniChar c_RLM(0x200F);
const wxUniChar c_FSI(0x2068);
const wxUniChar c_PDI(0x2069);

// LRI, RLI and FSI.
bool OpensIsolate(wxUniChar c)
{
    return c >= 0x2066 && c <= 0x2068;
}

bool IsBidiControl(wxUniChar c)
{
    // ALM; LRM, RLM; LRE, RLE, PDF, LRO, RLO; LRI, RLI, FSI, PDI.
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
}   // namespace

wxString CUtil::IsolateText(const wxString& strText)
{
    wxString result;
    AppendIsolated(result, strText.wx_str(), strText.length());
    return result;
}

void CUtil::AppendIsolated(wxString& strOut, const wxChar* pText, size_t length)
{
    if (length == 0)
        return;
    const wxChar* const end = pText + length;
    strOut.reserve(strOut.length() + length + 2);
    strOut += c_FSI;
    if (std::none_of(pText, end, [](wxChar c) { return OpensIsolate(c) || c == c_PDI; }))
        strOut.append(pText, length);
    else
    {
        int open = 0;
        for (const wxChar* p = pText; p != end; ++p)
        {
            if (OpensIsolate(*p))
                ++open;
            else if (*p == c_PDI)
            {
                if (open == 0)
                    continue;   // it would close our own isolate early
                --open;
            }
            strOut += *p;
        }
        for (; open > 0; --open)
            strOut += c_PDI;
    }
    strOut += c_PDI;
}

wxString CUtil::BalanceIsolates(const wxString& strText, bool bRightToLeft)
{
    int open = 0, reopen = 0;
    bool marks = false;
    for (const wxUniChar c : strText)
    {
        if (OpensIsolate(c))
        {
            ++open;
            marks = true;
        }
        else if (c == c_PDI)
        {
            marks = true;
            if (open > 0)
                --open;
            else
                ++reopen;   // the piece begins inside an isolate
        }
    }
    if (!marks)
        return strText;
    wxString result;
    result.reserve(strText.length() + size_t(open + reopen) + 1);
    result += bRightToLeft ? c_RLM : c_LRM;
    for (int i = 0; i < reopen; ++i)
        result += c_FSI;
    result += strText;
    for (int i = 0; i < open; ++i)
        result += c_PDI;
    return result;
}

wxString CUtil::StripBidiControls(const wxString& strText)
{
    if (std::none_of(strText.begin(), strText.end(), IsBidiControl))
        return strText;
    wxString result;
    for (const wxUniChar c : strText)
        if (!IsBidiControl(c))
            result += c;
    return result;
}
