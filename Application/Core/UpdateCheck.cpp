/*
 * Builds the addresses for an update check, judges the reply that came back and words the outcome
 * for the user. Evaluate leads the judging: it turns away a bad status, an oversized or binary
 * reply and text that IsVersionText rejects, and passes what is left to IsNewer, which compares it
 * with the constants of the running version. IsNewer takes any text, so the checks before it keep
 * an error page from passing for an old version.
 */
#include "Application/Core/UpdateCheck.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <wx/intl.h>
#include <wx/tokenzr.h>

namespace
{
wxString TrimmedServer(wxString strServer)
{
    strServer.Trim(true).Trim(false);
    // Every trailing slash goes, because the callers append a path that begins with one.
    while (strServer.EndsWith("/"))
        strServer.RemoveLast();
    return strServer;
}

// A piece read as a decimal number from its start (leading white space and a sign accepted,
// reading stops at the first other character); 0 when it does not begin with a number or the
// number is out of range.
long PieceValue(const wxString& strPiece)
{
    const wxScopedCharBuffer text = strPiece.utf8_str();
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
    // turn a good number into 0.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.data(), &end, 10);
    if (end == text.data() || errno == ERANGE)
        return 0;
    return value;
}

// A build piece: its leading "b" read as "0".
long BuildValue(const wxString& strPiece)
{
    // "b190" becomes "0190" and gives 190; a bare "b" becomes "0" and gives 0, which IsNewer takes
    // as no build.
    return PieceValue("0" + strPiece.Mid(1));
}
}   // namespace

wxString CUpdateCheck::VersionUrl(const wxString& strServer, bool bBeta)
{
    return TrimmedServer(strServer) + (bBeta ? "/download/beta" : "/download/version");
}

wxString CUpdateCheck::WebSite(const wxString& strServer)
{
    return TrimmedServer(strServer) + "/";
}

bool CUpdateCheck::IsVersionText(const wxString& strText)
{
    wxString text = strText;
    text.Trim(true).Trim(false);
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    for (const wxUniChar c : text)
    {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                             c == '-' || c == '+';
        if (!allowed)
            return false;
    }
    return true;
}

bool CUpdateCheck::IsNewer(const wxString& strText)
{
    wxString text = strText;
    text.Trim(true).Trim(false);
    text.Truncate(c_CountedChars);
    // wxTOKEN_STRTOK drops empty pieces, so "2..25" counts as the two pieces 2 and 25.
    const wxArrayString pieces = wxStringTokenize(text, ".", wxTOKEN_STRTOK);
    int64_t major = 0, minor = 0, revision = 0, build = 0;
    if (pieces.size() >= 2)
    {
        major = PieceValue(pieces[0]);
        minor = PieceValue(pieces[1]);
    }
    if (pieces.size() >= 3)
    {
        if (pieces[2].StartsWith("b"))
            build = BuildValue(pieces[2]);
        else
            revision = PieceValue(pieces[2]);
    }
    if (pieces.size() == 4 && pieces[3].StartsWith("b"))
        build = BuildValue(pieces[3]);
    // The build decides before the version number does: "2.24.b190" is newer because 190 > 188,
    // though its revision counts as 0. A lower or equal build falls through to the comparison
    // below, where "2.24.3" equals the running version and so is not newer.
    if (build != 0 && build > c_Build)
        return true;
    return (major << 28) + (minor << 16) + revision > c_RunningVersion;
}

eUpdateCheckResult CUpdateCheck::Evaluate(int status, const void* pData, size_t size, wxString& strVersion,
                                          wxString& strReason)
{
    strVersion.clear();
    if (status < 200 || status > 299)
    {
        strReason = status == 0 ? wxString("no reply") : wxString::Format("status %i", status);
        return UPDATE_RESULT_FAILED;
    }
    const char* bytes = static_cast<const char*>(pData);
    // A download that succeeded ends in one zero byte of its own.
    if (size > 0 && bytes[size - 1] == 0)
        --size;
    if (size > c_MaxReplyBytes)
    {
        strReason = wxString::Format("a reply of %llu bytes", static_cast<unsigned long long>(size));
        return UPDATE_RESULT_FAILED;
    }
    if (size == 0 || std::memchr(bytes, 0, size) != nullptr)
    {
        strReason = size == 0 ? "an empty reply" : "a reply that is no text";
        return UPDATE_RESULT_FAILED;
    }
    // FromUTF8 gives an empty string for invalid UTF-8, which the next test catches.
    const wxString text = wxString::FromUTF8(bytes, size);
    if (text.empty() || !IsVersionText(text))
    {
        strReason = "a reply that is no version";
        return UPDATE_RESULT_FAILED;
    }
    strVersion = text;
    strVersion.Trim(true).Trim(false);
    return IsNewer(strVersion) ? UPDATE_RESULT_NEWER : UPDATE_RESULT_CURRENT;
}

wxString CUpdateCheck::ResultText(eUpdateCheckResult result, const wxString& strVersion)
{
    switch (result)
    {
    case UPDATE_RESULT_NEWER:
        return wxString::Format(_("Version %s is available.\nDo you want to go to the website now?"), strVersion);
    case UPDATE_RESULT_CURRENT:
        return _("You have the most recent version of Toskavelin.");
    case UPDATE_RESULT_FAILED:
        break;
    }
    return _("Toskavelin could not check for updates.");
}
