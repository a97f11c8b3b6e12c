/*
 * Carries a shared calendar through one pass at a time, with the parsed file held as a single
 * component tree. Initialize downloads, checks and merges the file; reading, writing and removing
 * then work on that tree in memory; Finalize uploads it if something changed and clears the pass,
 * so the next Initialize can start. m_DataDownloadedOK gates reads, writes, removals and the
 * upload, so changes wait while the download fails. A clone of each applied change goes to
 * m_Changes, from which a failed upload puts it back in the queue. The URL helpers decide the
 * protocol, what may be logged and where a redirect may lead.
 */
#include "Plugins/NetworkPlugin/NetworkThread.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include <libical/ical.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/zstream.h>

#include "Application/Core/Clock.h"
#include "Application/Core/ForeignText.h"
#include "Application/Model/Util.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/CurlSetup.h"
#include "Plugins/Common/DownloadSink.h"
#include "Plugins/Common/ScrubbedLog.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/NetworkPlugin/NetworkHandler.h"

namespace
{
// Lets a unique_ptr release a libcurl URL handle, so the early returns in Origin and ResolveUrl
// need no cleanup of their own.
struct CUrlFree
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
typedef std::unique_ptr<CURLU, CUrlFree> CUrlPtr;

bool StartsWithNoCase(const wxString& text, const wxString& prefix)
{
    return text.length() >= prefix.length() && text.Left(prefix.length()).IsSameAs(prefix, false);
}

wxString Utf8Text(const wxMemoryBuffer& buffer)
{
    return CServiceReply::Text(buffer);
}

// The scheme, host and port of a URL in lower case; false when it cannot be parsed.
bool Origin(const wxString& url, wxString& scheme, wxString& host, wxString& port)
{
    CUrlPtr handle(curl_url());
    // CURLU_NON_SUPPORT_SCHEME lets an address parse even if this libcurl cannot transfer its
    // scheme, so the callers can compare the scheme and refuse it themselves.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.utf8_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    // Copies one part of the URL out and releases libcurl's own string. When the part is absent,
    // the output is left untouched.
    auto part = [&](CURLUPart what, unsigned flags, wxString& out) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), what, &text, flags) != CURLUE_OK)
            return false;
        out = CForeignText::FromBytes(text, std::strlen(text)).Lower();
        curl_free(text);
        return true;
    };
    port.clear();
    if (!part(CURLUPART_SCHEME, 0, scheme) || !part(CURLUPART_HOST, 0, host))
        return false;
    // With CURLU_DEFAULT_PORT an https address without a port reports 443, so it equals one that
    // spells the port out. A scheme without a known default leaves the port empty, which is not a
    // failure.
    part(CURLUPART_PORT, CURLU_DEFAULT_PORT, port);
    return true;
}
}   // namespace

// ---- Construction ---------------------------------------------------------------------------

CNetworkThread::CNetworkThread(CNetworkHandler* handler, NetworkSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_Settings(settings)
{
    m_ErrorBuffer.SetBufSize(1024);
    std::random_device random;
    // Drawn once when the thread object is built, so the same 16 hexadecimal digits serve all its
    // passes.
    m_UploadTag = wxString::Format("%08x%08x", random(), random());
    if (!m_Settings)
        return;
    wxString rewritten;
    m_ProtocolType = ProtocolOf(m_Settings->url, rewritten);
    m_Settings->url = rewritten;
    if (!m_Settings->password.empty() && m_Handler)
        Toskavelin_Decode(m_Settings->password, m_Handler->GetPasswordService());
    if (!m_Settings->proxy_password.empty())
        Toskavelin_Decode(m_Settings->proxy_password, "Proxy");
    // Builds the name in the pattern of CNetworkHandler::GetOfflineName; change the two together.
    // The last URL segment comes from the rewritten URL, which differs from the configured one
    // only in its scheme and outer blanks.
    if (m_Handler)
        InitOfflineFile(m_Settings->backupPath.GetPath(),
                        m_Handler->GetPlugin() + "-" + m_Handler->GetName() + "-Offline-" +
                            CNetworkHandler::GetLastUrlSegment(m_Settings->url),
                        m_Settings->keepOfflineCopy);
}

CNetworkThread::~CNetworkThread()
{
    // The tree is still set here only when a pass ended without Finalize.
    if (m_OnlineRootComponent)
        icalcomponent_free(m_OnlineRootComponent);
    FreeChanges();
    // The thread owns the settings copy passed to the constructor. It does not own the handler.
    delete m_Settings;
}

wxThread::ExitCode CNetworkThread::Entry()
{
    // Without settings the queue runs with a poll frequency of 0, which means no polling, and
    // without the proxy retry.
    return HandleOperations(m_Handler, m_Settings ? m_Settings->pollFrequency : 0, m_Settings && m_Settings->retryProxy);
}

wxString CNetworkThread::GetUrl() const
{
    return m_Settings ? m_Settings->url : wxString();
}

// ---- URL helpers ----------------------------------------------------------------------------

PROTOCOL_TYPE CNetworkThread::ProtocolOf(const wxString& url, wxString& rewritten)
{
    // Only the scheme decides: "ftp://" inside a query string makes no web address an FTP one.
    static const struct
    {
        const char* scheme;
        const char* replacement;   // null: kept
        PROTOCOL_TYPE protocol;
    } c_Schemes[] = {
        {"ftp://", nullptr, PROTOCOL_FTP},          {"ftps://", nullptr, PROTOCOL_FTP},
        {"http://", nullptr, PROTOCOL_HTTP},        {"https://", nullptr, PROTOCOL_HTTP},
        {"webcal://", "http://", PROTOCOL_WEBDAV},  {"webcals://", "https://", PROTOCOL_WEBDAV},
        {"webdav://", "http://", PROTOCOL_WEBDAV},  {"webdavs://", "https://", PROTOCOL_WEBDAV},
    };
    wxString trimmed = url;
    trimmed.Trim(true).Trim(false);
    rewritten = trimmed;
    for (const auto& entry : c_Schemes)
    {
        const wxString scheme = entry.scheme;
        if (!StartsWithNoCase(trimmed, scheme))
            continue;
        if (entry.replacement)
            rewritten = wxString(entry.replacement) + trimmed.Mid(scheme.length());
        return entry.protocol;
    }
    // An unlisted scheme, or an address without one, keeps its trimmed text. DownloadData then
    // handles it like HTTP, because it singles out FTP alone.
    return PROTOCOL_UNKNOWN;
}

wxString CNetworkThread::HideCredentials(const wxString& url)
{
    const size_t scheme = url.find("://");
    const size_t start = scheme == wxString::npos ? 0 : scheme + 3;
    // Credentials can stand only in the authority, which ends at the first "/", "?" or "#".
    // Stopping there leaves an "@" in a path or query alone.
    size_t end = start;
    while (end < url.length() && url[end] != '/' && url[end] != '?' && url[end] != '#')
        ++end;
    // The last "@" is the separator, since a password may hold one unescaped: in "u:p@ss@host" the
    // cut falls at index 6 and leaves "host". Searching from the front would leave "ss@host" and
    // show part of the password.
    const size_t at = url.substr(start, end - start).rfind('@');
    if (at == wxString::npos)
        return url;
    return url.Left(start) + url.Mid(start + at + 1);
}

// DownloadData, HandleRedirect and ReadComponents pass a URL through here before they log or show
// it. The credentials are cut from the authority first, then the remaining text is scrubbed.
wxString CNetworkThread::Shown(const wxString& url)
{
    // A key or a token in the query is as secret as the password.
    return ScrubSecrets(HideCredentials(url));
}

// Setting a second URL on a handle that already holds one makes libcurl resolve it against the
// first: base path "/cal/a.ics" with target "b.ics" gives "/cal/b.ics". An absolute target
// replaces the base. An empty result means that one of the two could not be parsed.
wxString CNetworkThread::ResolveUrl(const wxString& base, const wxString& target)
{
    CUrlPtr handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base.utf8_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, target.utf8_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return wxString();
    char* text = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        return wxString();
    const wxString resolved = CForeignText::FromBytes(text, std::strlen(text));
    curl_free(text);
    return resolved;
}

bool CNetworkThread::IsRedirectAllowed(const wxString& from, const wxString& to)
{
    // Only the schemes matter here; host and port just satisfy Origin's signature and are
    // overwritten by the second call.
    wxString fromScheme, toScheme, host, port;
    if (!Origin(from, fromScheme, host, port) || !Origin(to, toScheme, host, port))
        return false;
    // Origin returns lower-case schemes, so plain comparison is enough. From http both http and
    // https are allowed, from https only https; a target such as ftp or file is refused, and so is
    // an address that does not parse.
    if (toScheme != "http" && toScheme != "https")
        return false;
    return !(fromScheme == "https" && toScheme == "http");
}

// An address that cannot be parsed has no origin in common with anything, not even with itself. A
// move from http to https on one host also counts as a change of origin, so HandleRedirect drops
// the credentials there too.
bool CNetworkThread::SameOrigin(const wxString& a, const wxString& b)
{
    wxString schemeA, hostA, portA, schemeB, hostB, portB;
    return Origin(a, schemeA, hostA, portA) && Origin(b, schemeB, hostB, portB) && schemeA == schemeB && hostA == hostB &&
           portA == portB;
}

wxString CNetworkThread::GetHeader(const wxString& headers, const wxString& name)
{
    // Redirects and interim replies leave several header blocks; the last one is the reply's.
    size_t start = 0;
    // A status line counts only at the start of a line, so "HTTP/" inside a header's value does
    // not begin a block. Text without a status line is searched from its beginning.
    for (size_t found = headers.find("HTTP/"); found != wxString::npos; found = headers.find("HTTP/", found + 5))
        if (found == 0 || headers[found - 1] == '\n')
            start = found;
    const wxString wanted = name.Lower() + ":";
    // Stays empty when the last block lacks the header, even if an earlier block had it. When the
    // header is repeated within the block, the last line wins.
    wxString value;
    size_t pos = start;
    while (pos < headers.length())
    {
        size_t end = headers.find('\n', pos);
        if (end == wxString::npos)
            end = headers.length();
        wxString line = headers.substr(pos, end - pos);
        if (line.Lower().StartsWith(wanted))
        {
            // The name is compared in lower case but the value is cut from the original line,
            // because values such as entity tags are case-sensitive. Trimming also removes the
            // "\r" left at the end of the line.
            value = line.Mid(wanted.length());
            value.Trim(true).Trim(false);
        }
        pos = end + 1;
    }
    return value;
}

// ---- Transfers ------------------------------------------------------------------------------

void CNetworkThread::InitGeneralSettings(CURL* pCurl)
{
    ConfigureTransfer(pCurl, m_Handler);
    ConfigureAccount(pCurl, AccountOf(*m_Settings));
    // libcurl keeps the bare pointer and may write up to CURL_ERROR_SIZE bytes, so the buffer gets
    // its size before the pointer is taken; growing it afterwards could move the memory.
    m_ErrorBuffer.SetBufSize(std::max<size_t>(CURL_ERROR_SIZE, 1024));
    static_cast<char*>(m_ErrorBuffer.GetData())[0] = 0;
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, static_cast<char*>(m_ErrorBuffer.GetData()));
}

// Builds a handle with the settings shared by requests, or returns null. The caller owns the
// handle and sets its own targets for body and headers, as DownloadData does.
CURL* CNetworkThread::NewRequest(const wxString& url)
{
    CURL* curl = NewCurlHandle();
    if (!curl)
        return nullptr;
    InitGeneralSettings(curl);
    // libcurl copies string options, so the temporary UTF-8 text may go away after the call.
    curl_easy_setopt(curl, CURLOPT_URL, static_cast<const char*>(url.utf8_str()));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Toskavelin-NetworkPlugin/1.1");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // Nothing a server sends goes to the standard output; callers collect what they need.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
    // An https address is never followed to a plain one.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithNoCase(url, "https://") ? "https" : "http,https");
    if (m_ProtocolType == PROTOCOL_FTP && m_Settings->useFTPS != 0)
    {
        m_Handler->Log(16, "Enabling the SSL support for FTP.");
        curl_easy_setopt(curl, CURLOPT_USE_SSL, m_Settings->useFTPS);
    }
    return curl;
}

CNetworkThread::CTransferResult CNetworkThread::Perform(CURL* pCurl)
{
    CTransferResult result;
    // libcurl does not fill the buffer for every failure. Emptying it first keeps the text of an
    // earlier attempt from being reported with this one.
    static_cast<char*>(m_ErrorBuffer.GetData())[0] = 0;
    result.code = curl_easy_perform(pCurl);
    // The reply stays 0 when the server sent none, for example when the connection failed; callers
    // therefore need the transfer code as well.
    curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &result.reply);
    result.error = GetError(result.code, result.reply, m_ProtocolType);
    result.curlError = CurlErrorText(static_cast<const char*>(m_ErrorBuffer.GetData()));
    return result;
}

// Returns true only if the whole time passed without a quit. Sleeping in slices of 20 ms lets a
// quit end the wait early, and the steady clock keeps a change of the system time from stretching
// it.
bool CNetworkThread::Pause(int64_t ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
    {
        if (ShouldQuit())
            return false;
        wxMilliSleep(20);
    }
    return !ShouldQuit();
}

void CNetworkThread::ShowProblem(int kind, const wxString& detail)
{
    // A calendar that is closing shows no box; the log has the trouble.
    if (ShouldQuit())
        return;
    const wxString name = m_Handler ? m_Handler->GetName() : wxString();
    Toskavelin_ReportProblem(name, kind,
                             "[" + CClock::Now().FormatTime() + "] " +
                                 wxString::Format(wxGetTranslation("Network Error (%s)!"), name) + "\n" + detail,
                             wxOK | wxICON_WARNING);
}

// The transfer code decides before the reply, so a connection that broke after a 401 counts as
// unreachable, not as a refused sign-in. What fits neither keeps the caller's kind: a 500 during a
// download comes back as CALENDAR_PROBLEM_DOWNLOAD.
int CNetworkThread::ProblemOf(const CTransferResult& result, int otherwise)
{
    switch (result.code)
    {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
        return CALENDAR_PROBLEM_UNREACHABLE;
    case CURLE_LOGIN_DENIED:
        return CALENDAR_PROBLEM_SIGN_IN;
    default:
        break;
    }
    // 401 and 407 over HTTP, 530 (not logged in) over FTP.
    if (result.reply == 401 || result.reply == 407 || result.reply == 530)
        return CALENDAR_PROBLEM_SIGN_IN;
    return otherwise;
}

bool CNetworkThread::LockData(bool, wxString&)
{
    // The shared file is never locked on the server: the conditional upload guards it.
    return false;
}

// ---- The pass -------------------------------------------------------------------------------

uint32_t CNetworkThread::Initialize(COffline* pOffline, bool bPolling)
{
    // A tree still held from a pass that was not finalized makes the new one fail, so Finalize has
    // to run between two calls.
    if (m_OnlineRootComponent || !m_Settings)
        return SOURCE_RESULT_FAILED;
    m_Offline = pOffline;
    if (m_ProtocolType == PROTOCOL_WEBDAV)
        m_DataLocked = LockData(false, m_Token);
    const uint32_t result = DownloadData(&m_OnlineRootComponent, pOffline, bPolling);
    // A working download forgets who was told, so a later failure is reported to the editors
    // afresh.
    if (m_DataDownloadedOK)
        m_ToldUnread.clear();
    else if (m_Handler)
        // Nothing queued goes out before a download works: their editors hear it once now.
        for (const wxString& uid : m_Handler->QueuedChangeUids())
            TellUnread(uid);
    return result;
}

// m_ToldUnread keeps the uids until a download works: if five polls in a row fail, an item waiting
// through all of them is reported once. During a quit the uid is not recorded either.
void CNetworkThread::TellUnread(const wxString& uid)
{
    // A quit tells nothing: the change waits for the next start.
    if (!ShouldQuit() && m_ToldUnread.insert(uid).second)
        Toskavelin_EventWritten(false, m_Handler->GetName(), uid);
}

// Silent writes are kept in the same way, but no editor is told about them.
uint32_t CNetworkThread::WaitForDownload(const CIcalComponentArray& components, bool bSilent)
{
    // The user was shown why the download failed; the change is kept, as without a connection,
    // for a later pass that may read the file.
    for (icalcomponent* component : components)
        if (!bSilent)
            TellUnread(CUtil::GetGUID(component));
    return SOURCE_RESULT_NO_CONNECTION;
}

uint32_t CNetworkThread::ReadItems(COffline*, const icaltimetype&, bool)
{
    // Both tests are needed: a calendar whose file does not exist yet counts as downloaded but has
    // no tree, so there is nothing to read although writes may go ahead.
    if (!m_DataDownloadedOK || !m_OnlineRootComponent)
        return SOURCE_RESULT_FAILED;
    ReadComponents(m_OnlineRootComponent);
    return SOURCE_RESULT_OK;
}

// The results of the single items are dropped, so a null component is skipped without failing the
// batch. OK means that the changes are in the tree; whether they reach the server is settled in
// Finalize.
uint32_t CNetworkThread::WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent)
{
    if (!m_DataDownloadedOK)
        return WaitForDownload(components, bSilent);
    for (icalcomponent* component : components)
        (void)WriteItems(component, pOffline, bSilent);
    return SOURCE_RESULT_OK;
}

uint32_t CNetworkThread::RemoveItems(const CIcalComponentArray& components)
{
    // Removals have no silent form, so WaitForDownload is told to treat them as not silent.
    if (!m_DataDownloadedOK)
        return WaitForDownload(components, false);
    for (icalcomponent* component : components)
        (void)RemoveItems(component);
    return SOURCE_RESULT_OK;
}

uint32_t CNetworkThread::WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent)
{
    if (!pIcalComponent)
        return SOURCE_RESULT_FAILED;
    // The array form does the waiting. It does not come back here, because with the flag unset it
    // returns before its loop.
    if (!m_DataDownloadedOK)
        return WriteItems(CIcalComponentArray{pIcalComponent}, pOffline, bSilent);
    // The root is passed by reference, as the first write to a file that does not exist yet
    // creates the tree.
    WriteComponent(m_OnlineRootComponent, pIcalComponent);
    m_MustWriteOnline = true;
    m_PendingComponents.Add(CUtil::GetGUID(pIcalComponent));
    // This clone is separate from the one in the tree: a later write of the same item may free
    // that one, and Finalize frees the tree, while a failed upload still needs the component to
    // queue it again.
    m_Changes.push_back({true, icalcomponent_new_clone(pIcalComponent), bSilent});
    return SOURCE_RESULT_OK;
}

uint32_t CNetworkThread::RemoveItems(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent)
        return SOURCE_RESULT_FAILED;
    if (!m_DataDownloadedOK)
        return RemoveItems(CIcalComponentArray{pIcalComponent});
    RemoveComponent(m_OnlineRootComponent, pIcalComponent);
    // Set even when nothing in the tree matched, and also when there is no tree at all, so
    // Finalize still accounts for the removal.
    m_MustWriteOnline = true;
    m_PendingComponents.Add(CUtil::GetGUID(pIcalComponent));
    m_Changes.push_back({false, icalcomponent_new_clone(pIcalComponent)});
    return SOURCE_RESULT_OK;
}

// Ends the pass whatever its outcome, leaving the members ready for the next Initialize. The
// upload needs both a recorded change and a successful download, so an unread server file is not
// overwritten.
uint32_t CNetworkThread::Finalize()
{
    uint32_t result = SOURCE_RESULT_OK;
    if (m_MustWriteOnline && m_DataDownloadedOK)
    {
        if (m_OnlineRootComponent)
        {
            if (m_Settings->backup)
                BackupComponent(m_OnlineRootComponent);
            if (!UploadData(m_OnlineRootComponent))
            {
                // The changes were only in this pass's data: they wait for the next try.
                KeepChanges();
                result = SOURCE_RESULT_NO_CONNECTION;
            }
        }
        else
            // Removals from a file that does not exist: the server holds none of the items.
            ReportWritten(true);
    }
    // Whatever outlives the pass must have been cloned from the tree; ReadComponents hands out
    // clones for this reason.
    if (m_OnlineRootComponent)
        icalcomponent_free(m_OnlineRootComponent);
    m_OnlineRootComponent = nullptr;
    // The next pass has to earn this flag with its own download before its changes are applied.
    m_DataDownloadedOK = false;
    m_MustWriteOnline = false;
    if (m_DataLocked)
    {
        (void)LockData(true, m_Token);
        m_DataLocked = false;
        m_Token.clear();
    }
    m_PendingComponents.Clear();
    // After KeepChanges the list is already empty, so components that now belong to queued
    // operations are not freed here.
    FreeChanges();
    m_Offline = nullptr;
    return result;
}

void CNetworkThread::FreeChanges()
{
    for (CChange& change : m_Changes)
        icalcomponent_free(change.component);
    m_Changes.clear();
}

void CNetworkThread::KeepChanges()
{
    // The last first, each at the front: they go out again in their order, ahead of what was
    // queued since.
    for (auto it = m_Changes.rbegin(); it != m_Changes.rend(); ++it)
    {
        // A removal is chosen before the silent flag is looked at; the flag only separates the two
        // kinds of write.
        const ASYNC_OPERATION_TYPE type = !it->write   ? ASYNC_OPERATION_TYPE_REMOVE
                                          : it->silent ? ASYNC_OPERATION_TYPE_WRITE_SILENT
                                                       : ASYNC_OPERATION_TYPE_WRITE;
        // The operation takes over the component itself, not a clone. With changes 1, 2, 3 the
        // loop prepends 3, then 2, then 1, so the queue starts with 1.
        m_Handler->PrependOperation(true, new AsyncOperation(type, CIcalComponentArray{it->component}));
    }
    // Clears without freeing, as the components have moved to the queue. Calling FreeChanges here
    // would leave the queued operations with dangling pointers.
    m_Changes.clear();
    // m_Changes is empty by now, so the number comes from m_PendingComponents, which got one entry
    // with each change. An item changed twice counts as two.
    m_Handler->LogArgs(2, "The upload did not go through; the %i changes of this pass are kept and sent at the next try.",
                       static_cast<int>(m_PendingComponents.size()));
}

// The first word keeps a write and a removal of the same component apart when ReportWritten
// compares texts. The _r call returns memory the caller must release, so it is copied into a
// string first.
std::string CNetworkThread::TextOf(const CChange& change)
{
    char* text = icalcomponent_as_ical_string_r(change.component);
    const std::string result = std::string(change.write ? "write\n" : "remove\n") + (text ? text : "");
    icalmemory_free_buffer(text);
    return result;
}

void CNetworkThread::ReportWritten(bool success)
{
    // What each item's last change in the pass was.
    std::map<wxString, std::string> last;
    // The texts serve only to recognise a failure already reported, so a success skips building
    // them. Later changes overwrite earlier ones in the map, which leaves the last.
    if (!success)
        for (const CChange& change : m_Changes)
            last[CUtil::GetGUID(change.component)] = TextOf(change);
    // One report per item, whatever number of times the pass changed it.
    wxArrayString reported;
    for (const wxString& uid : m_PendingComponents)
    {
        if (reported.Index(uid) != wxNOT_FOUND)
            continue;
        reported.Add(uid);
        // Forgetting the item after a success means that a later failure is reported even if it
        // concerns an identical change.
        if (success)
            m_ToldNotWritten.erase(uid);
        else
        {
            // Its editor heard of this very change at an earlier try.
            auto told = m_ToldNotWritten.find(uid);
            // A write of X that fails is reported, and a retry with the same text is not. If the
            // user edits X in between, the text differs and the next failure is reported again.
            if (told != m_ToldNotWritten.end() && told->second == last[uid])
                continue;
            m_ToldNotWritten[uid] = last[uid];
        }
        Toskavelin_EventWritten(success, m_Handler->GetName(), uid);
    }
}

// ---- Download -------------------------------------------------------------------------------

uint32_t CNetworkThread::DownloadData(icalcomponent** ppRootComponent, COffline* pOffline, bool bPolling)
{
    uint32_t result = SOURCE_RESULT_FAILED;
    *ppRootComponent = nullptr;
    // Cleared before anything can fail, so a failed download does not leave the version and text
    // of the previous pass behind.
    m_Version = CServerVersion();
    m_Body.clear();
    wxString url = m_Settings->url;
    CCurlPtr curl(NewRequest(url));
    if (!curl)
    {
        m_Handler->Log(1, "Unable to initialize the network library.");
        return result;
    }
    wxMemoryBuffer body(1024), headers(1024);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(0));
    // The body is held only up to the size limit; a larger reply stops the transfer.
    CDownloadSink sink(m_Settings->maxDownloadBytes, &body);
    sink.Attach(curl.get());
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, static_cast<void*>(&headers));
    // FTP has no entity tag; the file's time, asked for here, and its size serve as the version
    // instead.
    if (m_ProtocolType == PROTOCOL_FTP)
        curl_easy_setopt(curl.get(), CURLOPT_FILETIME, 1L);

    const wxString shown = Shown(url);
    m_Handler->LogArgs(4, "Downloading: %s", shown);
    CTransferResult transfer = Perform(curl.get());
    // Any one sign is enough: this thread has read the file, an earlier merge left its time in the
    // settings, or the offline copy holds items. The answer decides whether a missing file means a
    // new calendar or a lost one.
    const bool hadFile = m_HadFile || m_Settings->lastSync != 0 || (pOffline && pOffline->GetComponentCount() > 0);
    // Another client has the file aside for a moment while it puts its upload in place.
    for (int attempt = 0; m_ProtocolType == PROTOCOL_FTP && hadFile && transfer.reply == 550 && attempt < 20 && Pause(50);
         ++attempt)
    {
        // Bytes are appended to the buffers, so what the failed try left must go before the next
        // one. The pauses add up to 20 times 50 ms, about one second besides the transfers; a quit
        // ends them sooner.
        body.SetDataLen(0);
        headers.SetDataLen(0);
        transfer = Perform(curl.get());
    }
    m_Handler->LogArgs(4, "Result: (%i) %i %s.", static_cast<int>(transfer.code), static_cast<int>(transfer.reply), transfer.error);
    const bool redirected = transfer.reply == 301 || transfer.reply == 302 || transfer.reply == 303 ||
                            transfer.reply == 307 || transfer.reply == 308;
    if (transfer.code == CURLE_OK && redirected && m_ProtocolType != PROTOCOL_FTP)
    {
        // A redirect that libcurl did not follow itself: the target is in the body.
        transfer.code = HandleRedirect(curl.get(), url, body, headers);
        // HandleRedirect reused the same handle, so reply and error text have to be fetched again.
        // It also moved the local url to the target, while m_Settings->url keeps the configured
        // address and the next pass starts from there.
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &transfer.reply);
        transfer.error = GetError(transfer.code, transfer.reply, m_ProtocolType);
        transfer.curlError = CurlErrorText(static_cast<const char*>(m_ErrorBuffer.GetData()));
        m_Handler->LogArgs(4, "Result: (%i) %i %s.", static_cast<int>(transfer.code), static_cast<int>(transfer.reply),
                           transfer.error);
    }
    else if (transfer.code == CURLE_UNSUPPORTED_PROTOCOL || transfer.code == CURLE_TOO_MANY_REDIRECTS)
    {
        // When libcurl itself stops at a redirect outside the protocols set in NewRequest, the
        // code is CURLE_UNSUPPORTED_PROTOCOL. A refusal by HandleRedirect is logged there and does
        // not pass through this branch.
        const wxString location = Shown(GetHeader(Utf8Text(headers), "location"));
        if (!location.empty() && transfer.code == CURLE_TOO_MANY_REDIRECTS)
            m_Handler->LogArgs(1, "The server redirected too many times; the last redirect went to %s.", location);
        else if (!location.empty())
            m_Handler->LogArgs(1, "The redirect to %s is refused: only http and https are followed, and an https address "
                                  "only to https.",
                               location);
    }

    // Both tests are needed, because an HTTP error page can arrive with CURLE_OK. FTP's final 226
    // lies in the same range as HTTP's 200.
    const bool transferred = transfer.code == CURLE_OK && transfer.reply >= 200 && transfer.reply <= 299;
    bool inflated = true;
    if (transferred && m_ProtocolType != PROTOCOL_FTP)
        inflated = UncompressResult(body, headers);

    icalcomponent* root = nullptr;
    // Tested before the general failure, since a transfer stopped for size also ends with a
    // libcurl error and would otherwise be shown as a failed download.
    if (sink.StoppedForSize(transfer.code))
    {
        // Nothing of it is used: the calendar and its offline copy stay as they are.
        const int megabytes = static_cast<int>(sink.Limit() / (1024 * 1024));
        m_Handler->LogArgs(1, "The file at %s is larger than the download limit of %i MB; it is not read.", shown, megabytes);
        if (!m_Settings->suppressErrors)
            ShowProblem(CALENDAR_PROBLEM_BAD_DATA,
                        wxString::Format(wxGetTranslation("The calendar file at the url:\n%s\n\nis larger than the download "
                                                          "limit of %i MB, so it was not read. The limit is the setting "
                                                          "MaxDownloadMegabytes."),
                                         shown, megabytes));
    }
    else if (!transferred)
    {
        if (!transfer.curlError.empty())
            CScrubbedLog::Write(m_Handler, 16, "Curl error: " + transfer.curlError);
        // With lastSync 0, an empty offline copy and no earlier read, a 404 gives OK with a null
        // tree, and the first write creates the file. After a merge the same 404 leaves the result
        // FAILED and m_DataDownloadedOK unset, so changes wait instead of replacing the lost file
        // with just themselves.
        const bool missing = transfer.reply == 404 || transfer.reply == 550;
        if (missing && !hadFile)
        {
            // The file does not exist yet: a write in this pass creates it.
            m_DataDownloadedOK = true;
            result = SOURCE_RESULT_OK;
        }
        else if (missing)
            m_Handler->Log(1, "The file is missing on the server although the calendar had one: nothing is written to the "
                              "server until it is back.");
        else if (transfer.code == CURLE_COULDNT_RESOLVE_PROXY || transfer.code == CURLE_COULDNT_RESOLVE_HOST ||
                 transfer.code == CURLE_COULDNT_CONNECT || transfer.code == CURLE_RECV_ERROR ||
                 transfer.code == CURLE_SEND_ERROR || transfer.code == CURLE_GOT_NOTHING ||
                 transfer.code == CURLE_OPERATION_TIMEDOUT || transfer.code == CURLE_ABORTED_BY_CALLBACK)
            // Also a stalled server, and a read a quit stopped: what waits is sent with a later
            // read (or at the next start) instead of being dropped as refused.
            result = SOURCE_RESULT_NO_CONNECTION;
        // The user hears of each kind of trouble once (the application keeps count), so a poll
        // that meets an unreachable server or a refused password tells it too. Only a file
        // that does not exist yet is news just when the user asked for the calendar.
        if (!m_Settings->suppressErrors && !(bPolling && missing && !hadFile))
            ShowProblem(ProblemOf(transfer, CALENDAR_PROBLEM_DOWNLOAD),
                        wxString::Format(wxGetTranslation("Error downloading the data from the url:\n%s\n\nServer returned "
                                                          "result: (%i) %i %s."),
                                         shown, static_cast<int>(transfer.code), static_cast<int>(transfer.reply),
                                         transfer.error));
    }
    else if (body.GetDataLen() == 0)
    {
        // An empty body is not taken as an empty calendar: m_DataDownloadedOK stays false, so
        // nothing is uploaded over the file.
        m_Handler->Log(2, "The server returned an empty result. Are you sure the url points to a file and not to a folder?");
        if (!m_Settings->suppressErrors)
            ShowProblem(CALENDAR_PROBLEM_BAD_DATA,
                        wxGetTranslation("The server returned an empty result. Make sure that the calendar url points to a "
                                         "file and not to a folder."));
    }
    else
    {
        // The parser wants a terminated string. The added byte counts in the length, which is why
        // one is subtracted below.
        body.AppendByte(0);
        const char* text = static_cast<const char*>(body.GetData());
        // A zero byte inside the body would end the text early: 5 bytes with a zero at index 2
        // give strlen 2 instead of 5. Such a file is refused, because parsing only its front would
        // lose the rest at the next upload.
        root = inflated && std::strlen(text) == body.GetDataLen() - 1 ? icalparser_parse_string(text) : nullptr;
        // libical can return a tree for text without any VCALENDAR, for example a lone VEVENT.
        // That is freed and treated as unreadable.
        if (root && !IsCalendarData(root))
        {
            icalcomponent_free(root);
            root = nullptr;
        }
        if (!root)
        {
            m_Handler->Log(2, "Unable to parse the file. Are you sure it's an iCalendar file?");
            if (!m_Settings->suppressErrors)
                ShowProblem(CALENDAR_PROBLEM_BAD_DATA,
                            wxString::Format(wxGetTranslation("Unable to parse the file: %s\nThe file might be corrupted."), shown));
        }
        else
        {
            if (pOffline)
                MergeWithOffline(root, pOffline);
            // Keeps the text as the server holds it, after inflation if the reply was compressed,
            // and not the tree, which the coming writes change.
            m_Body.assign(text, body.GetDataLen() - 1);
            m_Version.exists = true;
            if (m_ProtocolType == PROTOCOL_FTP)
            {
                // Stays -1 when the server does not tell the time.
                curl_off_t time = -1;
                curl_easy_getinfo(curl.get(), CURLINFO_FILETIME_T, &time);
                m_Version.ftpTime = time;
                m_Version.ftpSize = static_cast<curl_off_t>(m_Body.size());
            }
            else
            {
                const wxString headerText = Utf8Text(headers);
                m_Version.etag = GetHeader(headerText, "etag");
                m_Version.lastModified = GetHeader(headerText, "last-modified");
            }
            // Not reset by Finalize: from now on this thread takes a missing file for a lost one.
            m_HadFile = true;
            m_DataDownloadedOK = true;
            result = SOURCE_RESULT_OK;
            Toskavelin_ClearProblems(m_Handler->GetName(), CALENDAR_PROBLEMS_OF_READING);
        }
    }
    // Taken on the steady clock after success and failure alike, so a change of the system time
    // does not distort an age worked out from it.
    m_Version.takenAt = SteadyMillis();
    *ppRootComponent = root;
    return result;
}

CURLcode CNetworkThread::HandleRedirect(CURL* pCurl, wxString& strUrl, wxMemoryBuffer& buffer, wxMemoryBuffer& hdrBuffer)
{
    const wxString body = Utf8Text(buffer);
    wxString target;
    // The search runs on lower-case text, but the target is cut from the original, since paths may
    // be case-sensitive. The 6 added below is the length of the searched text with its opening
    // quote.
    const size_t href = body.Lower().find("href=\"");
    if (href != wxString::npos)
    {
        const size_t start = href + 6;
        const size_t end = body.find('"', start);
        if (end != wxString::npos)
            target = body.substr(start, end - start);
    }
    else
    {
        // The headers are consulted only when the page holds no link at all; a link without a
        // closing quote leaves the target empty.
        const wxString headers = Utf8Text(hdrBuffer);
        const size_t location = headers.Lower().find("location: ");
        if (location != wxString::npos)
        {
            const size_t start = location + 10;
            const size_t end = headers.find('\n', start);
            if (end != wxString::npos)
            {
                target = headers.substr(start, end - start);
                target.Replace("\r", "");
            }
        }
    }
    target.Trim(true).Trim(false);
    // DownloadData turns this code into SOURCE_RESULT_NO_CONNECTION, so a redirect without a
    // usable target counts as a passing trouble and queued changes are kept.
    if (target.empty())
        return CURLE_COULDNT_CONNECT;
    // The target may be relative, so it is made absolute before its scheme and origin are judged.
    const wxString resolved = ResolveUrl(strUrl, target);
    if (resolved.empty())
        return CURLE_COULDNT_CONNECT;
    if (!IsRedirectAllowed(strUrl, resolved))
    {
        m_Handler->LogArgs(1, "The redirect to %s is refused: only http and https are followed, and an https address only "
                              "to https.",
                           Shown(resolved));
        return CURLE_UNSUPPORTED_PROTOCOL;
    }
    m_Handler->LogArgs(4, "Redirected to: %s", Shown(resolved));
    if (!SameOrigin(m_Settings->url, resolved))
    {
        // Credentials belong to the calendar's own scheme, host and port.
        curl_easy_setopt(pCurl, CURLOPT_USERNAME, nullptr);
        // A null string clears an option that InitGeneralSettings may have set.
        curl_easy_setopt(pCurl, CURLOPT_PASSWORD, nullptr);
        curl_easy_setopt(pCurl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NONE));
    }
    curl_easy_setopt(pCurl, CURLOPT_URL, static_cast<const char*>(resolved.utf8_str()));
    // The limit from NewRequest matched the first address. After a move from http to https it has
    // to be narrowed, or a further redirect could lead back to plain http.
    curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithNoCase(resolved, "https://") ? "https" : "http,https");
    // The new reply would otherwise be appended to the redirect page and its headers, and the
    // calendar would not parse.
    buffer.SetDataLen(0);
    hdrBuffer.SetDataLen(0);
    strUrl = resolved;
    static_cast<char*>(m_ErrorBuffer.GetData())[0] = 0;
    return curl_easy_perform(pCurl);
}

// True means the body is ready to parse, untouched if it was not compressed. On false it stays
// compressed, and DownloadData reports the file as unreadable.
bool CNetworkThread::UncompressResult(wxMemoryBuffer& resultBuffer, const wxMemoryBuffer& headerBuffer)
{
    if (!GetHeader(Utf8Text(headerBuffer), "content-encoding").Lower().Contains("gzip"))
        return true;
    // A damaged stream is reported here, not by the toolkit's own log.
    wxLogNull quiet;
    wxMemoryInputStream compressed(resultBuffer.GetData(), resultBuffer.GetDataLen());
    wxZlibInputStream inflater(compressed, wxZLIB_AUTO);
    wxMemoryBuffer inflated(resultBuffer.GetDataLen() * 4 + 1024);
    char chunk[16384];
    while (true)
    {
        inflater.Read(chunk, sizeof(chunk));
        const size_t got = inflater.LastRead();
        // Appended before the end of the stream is tested, because the last read can deliver bytes
        // and reach the end at once.
        if (got)
            inflated.AppendData(chunk, got);
        // The sink counted the compressed bytes only, and a small reply can grow many times over.
        // Testing after each chunk lets the buffer pass the limit by at most 16384 bytes.
        if (inflated.GetDataLen() > m_Settings->maxDownloadBytes)
        {
            m_Handler->Log(2, "The compressed reply is too large.");
            return false;
        }
        if (inflater.GetLastError() == wxSTREAM_EOF)
            break;
        if (inflater.GetLastError() != wxSTREAM_NO_ERROR)
        {
            m_Handler->Log(2, "The compressed reply could not be inflated.");
            return false;
        }
        // A read that gives neither bytes nor an error would otherwise keep the loop running
        // forever.
        if (!got)
            break;
    }
    resultBuffer = inflated;
    return true;
}

// ---- The data -------------------------------------------------------------------------------

std::vector<icalcomponent*> CNetworkThread::Calendars(icalcomponent* pRootComponent)
{
    // The pointers stay owned by the tree and are valid only as long as it is. A null root gives
    // an empty list.
    std::vector<icalcomponent*> calendars;
    if (!pRootComponent)
        return calendars;
    // A file with one calendar has the VCALENDAR as its root. If the text holds several, libical
    // puts them under a common root, and the loop below collects them.
    if (icalcomponent_isa(pRootComponent) == ICAL_VCALENDAR_COMPONENT)
        return {pRootComponent};
    for (icalcomponent* child = icalcomponent_get_first_component(pRootComponent, ICAL_VCALENDAR_COMPONENT); child;
         child = icalcomponent_get_next_component(pRootComponent, ICAL_VCALENDAR_COMPONENT))
        calendars.push_back(child);
    return calendars;
}

bool CNetworkThread::IsCalendarData(icalcomponent* pRootComponent)
{
    return !Calendars(pRootComponent).empty();
}

icalcomponent* CNetworkThread::FindByFullId(icalcomponent* calendar, const wxString& key)
{
    // Only direct children are compared, and those without a uid, such as time zones, are passed
    // over. Case is ignored, as it is in RemoveComponent.
    for (icalcomponent* child = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
        if (!CUtil::GetGUID(child).empty() && COffline::GetFullID(child).IsSameAs(key, false))
            return child;
    return nullptr;
}

bool CNetworkThread::HasTimeZone(icalcomponent* calendar, const char* tzid)
{
    if (!tzid)
        return false;
    for (icalcomponent* zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT))
    {
        // A zone without a TZID is skipped. The names are compared exactly, so two spellings that
        // differ in case count as two zones.
        icalproperty* property = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        const char* value = property ? icalproperty_get_tzid(property) : nullptr;
        if (value && std::strcmp(value, tzid) == 0)
            return true;
    }
    return false;
}

// The starting point of this clock is arbitrary, so only the difference between two values means
// anything.
int64_t CNetworkThread::SteadyMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CNetworkThread::MergeWithOffline(icalcomponent* pRootComponent, COffline* pOffline)
{
    // Keyed by full id, so an overridden occurrence never replaces its master.
    CIcalComponentMap online;
    for (icalcomponent* calendar : Calendars(pRootComponent))
        for (icalcomponent* child = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); child;
             child = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
        {
            if (CUtil::GetGUID(child).empty())
                continue;
            // The map borrows pointers from the tree, so it must not outlive it. If the file holds
            // the same full id twice, the later component is the one merged.
            online[COffline::GetFullID(child)] = child;
        }
    // lastSync goes by reference, so the merge can move the time in the thread's own settings.
    MergeWithOffline(m_Handler, pOffline, online, m_Settings->lastSync);
}

void CNetworkThread::MergeWithOffline(CPluginHandler* pHandler, COffline* pOffline, const CIcalComponentMap& online,
                                      int64_t& lastSync)
{
    CThreadHelper::MergeWithOffline(pHandler, pOffline, online, CIcalComponentArray(), false, lastSync);
}

void CNetworkThread::ReadComponents(icalcomponent* pRootComponent)
{
    if (!pRootComponent)
        return;
    int events = 0, todos = 0;
    for (icalcomponent* calendar : Calendars(pRootComponent))
    {
        // Overridden occurrences go after the other items of their calendar, so every one
        // follows its master.
        CIcalComponentArray exceptions;
        for (icalcomponent* child = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); child && !ShouldQuit();
             child = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
        {
            const icalcomponent_kind kind = icalcomponent_isa(child);
            if (kind == ICAL_VTIMEZONE_COMPONENT)
                Toskavelin_AddTimeZone(icalcomponent_new_clone(child));
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT)
                continue;
            ++(kind == ICAL_VEVENT_COMPONENT ? events : todos);
            // For a file with master M, its changed occurrence M1 and event N, the calls come as
            // M, N, M1, and the count is 3 events. Clones are passed on because Finalize frees the
            // tree.
            if (icalcomponent_get_first_property(child, ICAL_RECURRENCEID_PROPERTY))
                exceptions.push_back(icalcomponent_new_clone(child));
            else
                Toskavelin_AddComponent(icalcomponent_new_clone(child), m_Handler, 0);
        }
        // Not cut short by a quit: the clones collected so far are still handed over, so none is
        // leaked.
        for (icalcomponent* exception : exceptions)
            Toskavelin_AddComponent(exception, m_Handler, 0);
    }
    m_Handler->LogArgs(4, "Read %i VEVENTs and %i VTODOs from file \"%s\"", events, todos, Shown(m_Settings->url));
}

// The caller owns the result. iCalendar requires PRODID and VERSION in each calendar; the
// handler's numbers 1 and 13 appear in the former as "V1.13".
icalcomponent* CNetworkThread::CreateCalendar() const
{
    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    const wxString product = wxString::Format("-//Toskavelin/NetworkPlugin V%i.%i//EN", CNetworkHandler::c_VersionMajor,
                                              CNetworkHandler::c_VersionMinor);
    icalcomponent_add_property(calendar, icalproperty_new_prodid(product.utf8_str()));
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_method(ICAL_METHOD_PUBLISH));
    return calendar;
}

// Replaces the item with the same full id or adds it as new. Writing a master therefore leaves its
// overridden occurrences in the tree.
void CNetworkThread::WriteComponent(icalcomponent*& pRootComponent, icalcomponent* pIcalComponent)
{
    if (!m_DataDownloadedOK || !pIcalComponent)
        return;
    icaltimezone* zone = Toskavelin_CheckForTimeZone(pIcalComponent);
    const wxString key = COffline::GetFullID(pIcalComponent);
    icalcomponent* target = nullptr;
    const std::vector<icalcomponent*> calendars = Calendars(pRootComponent);
    for (icalcomponent* calendar : calendars)
    {
        if (icalcomponent* old = FindByFullId(calendar, key))
        {
            icalcomponent_remove_component(calendar, old);
            icalcomponent_free(old);
            // The new version goes back into the calendar that held the old one, so an item in a
            // file with several calendars does not wander to another.
            target = calendar;
            break;
        }
    }
    // An item not found in any calendar goes into the first one.
    if (!target && !calendars.empty())
        target = calendars.front();
    if (!target)
    {
        target = CreateCalendar();
        // With no tree at all the new calendar becomes the root, which through the reference is
        // m_OnlineRootComponent. An existing root without a calendar gets it as a child.
        if (!pRootComponent)
            pRootComponent = target;
        else
            icalcomponent_add_component(pRootComponent, target);
    }
    // The tree takes its own clone; the caller keeps the component it passed in.
    icalcomponent_add_component(target, icalcomponent_new_clone(pIcalComponent));
    if (icalcomponent* vtimezone = zone ? icaltimezone_get_component(zone) : nullptr)
    {
        const char* tzid = icaltimezone_get_tzid(zone);
        // Without this test, each write of an item in that zone would add another copy of its
        // VTIMEZONE to the file.
        if (!HasTimeZone(target, tzid))
            icalcomponent_add_component(target, icalcomponent_new_clone(vtimezone));
    }
}

void CNetworkThread::RemoveComponent(icalcomponent* pRootComponent, icalcomponent* pIcalComponent)
{
    if (!m_DataDownloadedOK || !pRootComponent || !pIcalComponent)
        return;
    // A master goes with all its overridden occurrences; one occurrence goes alone.
    const bool occurrence = icalcomponent_get_first_property(pIcalComponent, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    const wxString uid = CUtil::GetGUID(pIcalComponent);
    const wxString key = COffline::GetFullID(pIcalComponent);
    for (icalcomponent* calendar : Calendars(pRootComponent))
    {
        // Collected first and removed afterwards, because libical keeps its place in the child
        // list inside the calendar, and removing during the walk would disturb it.
        std::vector<icalcomponent*> doomed;
        for (icalcomponent* child = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); child;
             child = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
            if (occurrence ? COffline::GetFullID(child).IsSameAs(key, false) : CUtil::GetGUID(child).IsSameAs(uid, false))
                doomed.push_back(child);
        for (icalcomponent* child : doomed)
        {
            // Detached before it is freed, so the calendar keeps no pointer to released memory. A
            // calendar that loses its last item stays in the tree, and Finalize then uploads it
            // without items.
            icalcomponent_remove_component(calendar, child);
            icalcomponent_free(child);
        }
    }
}
