#pragma once
// CUpdateCheck: what the update check makes of the server's reply, apart from the download and
// the boxes. A reply is believed only when it came with a status of 200 to 299, is no larger
// than c_MaxReplyBytes, is UTF-8 without zero bytes and reads as a version text; anything else
// (an error page, a web page, a time-out, an empty reply) is a failed check, never "no newer
// version".
//
// A version text is pieces separated by "."; the first two are the major and minor numbers, a
// third is the revision, or the build when it begins with "b" (b190), a fourth beginning with
// "b" is the build. Only the first 37 characters count. Versions compare as one number, major *
// 2^28 + minor * 2^16 + revision; a build above the running one is newer on its own.
//
// No state; any thread.
#include <cstddef>
#include <cstdint>

#include <wx/string.h>

enum eUpdateCheckResult
{
    UPDATE_RESULT_NEWER = 0,     // the server names a newer version
    UPDATE_RESULT_CURRENT = 1,   // the running version is the newest
    UPDATE_RESULT_FAILED = 2,    // no version could be read: the check tells nothing
};

class CUpdateCheck
{
public:
    static constexpr int c_Major = 2;
    static constexpr int c_Minor = 24;
    static constexpr int c_Revision = 3;
    static constexpr int c_Build = 188;
    static constexpr int64_t c_RunningVersion =
        (static_cast<int64_t>(c_Major) << 28) + (static_cast<int64_t>(c_Minor) << 16) + c_Revision;
    static constexpr size_t c_CountedChars = 37;
    static constexpr size_t c_MaxReplyBytes = 1024;   // the largest reply read as a version

    // The address of the version text on the server (the setting UpdateServer): "/download/
    // version" for the stable version, "/download/beta" for the beta one.
    static wxString VersionUrl(const wxString& strServer, bool bBeta);
    // The web site: the server's root address.
    static wxString WebSite(const wxString& strServer);

    // Whether the text reads as a version: trimmed, not empty, only letters, digits, ".", "-"
    // and "+", and beginning with a digit.
    [[nodiscard]] static bool IsVersionText(const wxString& strText);
    // Whether the version text names a newer version than the running one (any text is read,
    // pieces that are no numbers counting 0).
    [[nodiscard]] static bool IsNewer(const wxString& strText);

    // The result of a finished download: its HTTP status (0 without a reply) and its bytes.
    // strVersion receives the trimmed version text when one was read; strReason, for a failed
    // check, why (for the log).
    [[nodiscard]] static eUpdateCheckResult Evaluate(int status, const void* pData, size_t size, wxString& strVersion,
                                                     wxString& strReason);

    // What the About box shows for a result (the version for a newer one).
    static wxString ResultText(eUpdateCheckResult result, const wxString& strVersion);
};
