// CNetworkThread: the end of a pass that changed the data: the dated backup and the upload.
//
// How the upload avoids lost updates: the pass's download remembered the server's version of
// the file. An HTTP PUT carries If-Match with the ETag (If-Unmodified-Since when the server gave
// only a Last-Modified, If-None-Match: * when the file did not exist); a safe upload PUTs
// "<url>.<tag>.tmp" (the tag is this client's own) and then MOVEs it with the tagged If header
// (Overwrite: F for a new file). Over FTP the text goes to "<file>.<tag>.tmp" first; then the
// server's file is renamed to "<file>.<tag>.old", which only one client can do, and read back:
// only when it is the text that was downloaded does the new text take the file's name, and the
// old one becomes "<file>.bak"; otherwise it goes back under its name. When the server's file
// is not the one downloaded (412, or another text), the file is read again, the pass's changes
// are applied to it once more and the upload is repeated, for a few rounds.
#include "Plugins/NetworkPlugin/NetworkThread.h"

#include <algorithm>
#include <map>
#include <random>

#include <libical/ical.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/DownloadSink.h"
#include "Plugins/Common/ScrubbedLog.h"
#include "Plugins/NetworkPlugin/NetworkHandler.h"

namespace
{
// Apache hands out a weak ETag for a file changed within the last second.
const int64_t c_SettleMillis = 1100;
// How often an upload that met another client's change reads the file again and repeats.
const int c_ConflictRounds = 8;

// 20 to 300 ms, different in every client.
int64_t RandomPauseMillis()
{
    thread_local std::minstd_rand generator{std::random_device{}()};
    return 20 + static_cast<int64_t>(generator() % 281);
}

bool IsWeak(const wxString& etag)
{
    return etag.StartsWith("W/");
}

bool Succeeded(CURLcode code, long reply)
{
    return code == CURLE_OK && reply >= 200 && reply <= 299;
}

void FillBuffer(wxMemoryBuffer& buffer, const std::string& text)
{
    buffer.SetDataLen(0);
    buffer.AppendData(text.data(), text.size());
}

// The body of one upload, set on the request: libcurl reads the send buffer and rewinds from
// the untouched copy (after an authentication challenge); the reply body is collected and
// not looked at. Lives as long as the request.
struct CUploadBody
{
    CUploadBody(CURL* curl, const std::string& text) : send(1024), copy(1024), reply(1024), buffers(&send, &copy)
    {
        FillBuffer(send, text);
        FillBuffer(copy, text);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &CThreadHelper::MemRead);
        curl_easy_setopt(curl, CURLOPT_READDATA, static_cast<void*>(&send));
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &CThreadHelper::MemSeek);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, static_cast<void*>(&buffers));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(&reply));
    }
    CUploadBody(const CUploadBody&) = delete;
    CUploadBody& operator=(const CUploadBody&) = delete;

    wxMemoryBuffer send, copy, reply;
    CMemSeekBuffers buffers;
};
}   // namespace

int CNetworkThread::SortInts2(int* a, int* b)
{
    return *a - *b;
}

void CNetworkThread::UpdateXCalName(icalcomponent* pIcalComponent)
{
    if (!m_Handler || m_Handler->GetName().empty() || !pIcalComponent)
        return;
    CPluginHandler::CreateXProperty(pIcalComponent, "X-WR-CALNAME", m_Handler->GetName());
}

std::string CNetworkThread::BuildText(icalcomponent* pRootComponent)
{
    std::string text;
    if (!pRootComponent)
        return text;
    const bool single = icalcomponent_isa(pRootComponent) == ICAL_VCALENDAR_COMPONENT;
    for (icalcomponent* calendar : Calendars(pRootComponent))
    {
        UpdateXCalName(calendar);
        char* part = icalcomponent_as_ical_string_r(calendar);
        text += part ? part : "";
        icalmemory_free_buffer(part);
        if (!single)
            text += "\r\n";
    }
    return text;
}

// ---- Upload ---------------------------------------------------------------------------------

bool CNetworkThread::UploadData(icalcomponent* pRootComponent)
{
    CTransferResult result;
    eUpload outcome = UPLOAD_CONFLICT;
    if (m_Version.exists && IsWeak(m_Version.etag) && m_ProtocolType != PROTOCOL_FTP)
        m_Handler->Log(4, "The server's file changed less than a second before it was read; it is read again once its "
                          "version has settled.");
    else
        outcome = SendData(pRootComponent, result);
    const std::string before = m_Body;
    for (int round = 0; outcome == UPLOAD_CONFLICT && round < c_ConflictRounds && !ShouldQuit(); ++round)
    {
        if (round == 0 && (result.reply == 412 || m_ProtocolType == PROTOCOL_FTP))
            m_Handler->Log(4, "The file changed on the server since it was read: it is read again and this pass's changes "
                              "are applied to it once more.");
        // Two clients that keep meeting fall out of step.
        if (round > 0 && !Pause(RandomPauseMillis()))
            break;
        if (!Refresh())
        {
            outcome = UPLOAD_FAILED;
            break;
        }
        if (m_Settings->backup)
            BackupComponent(m_OnlineRootComponent);
        outcome = SendData(m_OnlineRootComponent, result);
    }
    // Other changes on the server reach the store with a fresh read.
    if (outcome == UPLOAD_OK && m_Body != before)
        Toskavelin_ReloadComponents(m_Handler->GetName());
    const bool success = outcome == UPLOAD_OK;
    if (!success)
    {
        if (outcome == UPLOAD_CONFLICT)
            m_Handler->Log(1, "The file changed on the server again while it was uploaded; the changes were not written.");
        if (!result.curlError.empty())
            CScrubbedLog::Write(m_Handler, 16, "Curl error: " + result.curlError);
        // A calendar that is closing shows no box (ShowProblem); its items are still reported.
        if (!m_Settings->suppressErrors)
            ShowProblem(ProblemOf(result, CALENDAR_PROBLEM_UPLOAD),
                        wxString::Format(wxGetTranslation("Error uploading the data to the url:\n%s\n\nServer returned "
                                                          "result: (%i) %i %s."),
                                         Shown(m_Settings->url), static_cast<int>(result.code),
                                         static_cast<int>(result.reply), result.error));
    }
    else
        Toskavelin_ClearProblems(m_Handler->GetName(), CALENDAR_PROBLEMS_OF_UPLOADING);
    m_Handler->LogArgs(4, "Result: (%i) %i %s.", static_cast<int>(result.code), static_cast<int>(result.reply), result.error);
    if (success && m_Offline)
    {
        // The server has these versions now: they no longer wait for an upload.
        wxCriticalSectionLocker lock(m_Offline->GetCriticalSection());
        for (const CChange& change : m_Changes)
            if (change.write && m_Offline->GetComponent(COffline::GetFullID(change.component)))
                m_Offline->RemovePendingStatus(change.component);
        m_Offline->SaveChanges(false);
    }
    // A transfer stopped for a quit is no answer of the server: its changes are sent again and
    // nobody is told of a failure.
    if (success || !(result.code == CURLE_ABORTED_BY_CALLBACK || GetStopFlag()->load()))
        ReportWritten(success);
    return success;
}

CNetworkThread::eUpload CNetworkThread::SendData(icalcomponent* pRootComponent, CTransferResult& result)
{
    const std::string text = BuildText(pRootComponent);
    return m_ProtocolType == PROTOCOL_FTP ? SendFtp(text, result) : SendHttp(text, result);
}

bool CNetworkThread::Refresh()
{
    icalcomponent* fresh = nullptr;
    for (int attempt = 0;; ++attempt)
    {
        if (IsWeak(m_Version.etag) && !Pause(m_Version.takenAt + c_SettleMillis - SteadyMillis()))
            return false;
        if (DownloadData(&fresh, nullptr, true) != SOURCE_RESULT_OK)
        {
            if (fresh)
                icalcomponent_free(fresh);
            return false;
        }
        if (!IsWeak(m_Version.etag) || attempt >= 2)
            break;
        if (fresh)
            icalcomponent_free(fresh);
        fresh = nullptr;
    }
    if (m_OnlineRootComponent)
        icalcomponent_free(m_OnlineRootComponent);
    m_OnlineRootComponent = fresh;
    for (const CChange& change : m_Changes)
    {
        if (change.write)
            WriteComponent(m_OnlineRootComponent, change.component);
        else
            RemoveComponent(m_OnlineRootComponent, change.component);
    }
    return m_OnlineRootComponent != nullptr || m_Changes.empty();
}

CNetworkThread::eUpload CNetworkThread::SendHttp(const std::string& text, CTransferResult& result)
{
    const wxString url = m_Settings->url;
    const wxString shownUrl = HideCredentials(url);
    // A safe upload's temporary file is this client's own, so two clients never move each
    // other's text into place.
    const wxString target = m_Settings->safeUpload ? url + "." + m_UploadTag + ".tmp" : url;
    CCurlPtr curl(NewRequest(target));
    if (!curl)
    {
        m_Handler->Log(1, "The network library is not initialized.");
        return UPLOAD_FAILED;
    }
    CUploadBody body(curl.get(), text);
    curl_slist* headers = nullptr;
    if (m_Settings->dontSendContinue)
        headers = curl_slist_append(headers, "Expect:");
    if (!m_Settings->safeUpload)
    {
        wxString condition;
        if (!m_Version.exists)
            condition = "If-None-Match: *";
        else if (!m_Version.etag.empty())
            condition = "If-Match: " + m_Version.etag;
        else if (!m_Version.lastModified.empty())
            condition = "If-Unmodified-Since: " + m_Version.lastModified;
        else
            m_Handler->Log(16, "The server gives no version of the file; the upload cannot be made conditional.");
        if (!condition.empty())
            headers = curl_slist_append(headers, condition.utf8_str());
    }
    CListPtr headerList(headers);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headerList.get());
    m_Handler->LogArgs(4, "Uploading: %s", Shown(target));
    result = Perform(curl.get());
    if (!Succeeded(result.code, result.reply))
        return result.code == CURLE_OK && result.reply == 412 ? UPLOAD_CONFLICT : UPLOAD_FAILED;
    if (!m_Settings->safeUpload)
        return UPLOAD_OK;

    // The temporary file is complete on the server; it takes the file's place only when the
    // file is still the version that was read.
    CCurlPtr move(NewRequest(target));
    if (!move)
        return UPLOAD_FAILED;
    curl_easy_setopt(move.get(), CURLOPT_CUSTOMREQUEST, "MOVE");
    curl_slist* moveHeaders = curl_slist_append(nullptr, ("Destination: " + shownUrl).utf8_str());
    if (!m_Version.exists)
        moveHeaders = curl_slist_append(moveHeaders, "Overwrite: F");
    else if (!m_Version.etag.empty())
        moveHeaders = curl_slist_append(moveHeaders, ("If: <" + shownUrl + "> ([" + m_Version.etag + "])").utf8_str());
    else
        m_Handler->Log(16, "The server gives no entity tag for the file; the move cannot be made conditional.");
    CListPtr moveList(moveHeaders);
    curl_easy_setopt(move.get(), CURLOPT_HTTPHEADER, moveList.get());
    m_Handler->LogArgs(4, "Moving .tmp to %s", Shown(url));
    result = Perform(move.get());
    if (Succeeded(result.code, result.reply))
        return UPLOAD_OK;
    return result.code == CURLE_OK && result.reply == 412 ? UPLOAD_CONFLICT : UPLOAD_FAILED;
}

CNetworkThread::eUpload CNetworkThread::SendFtp(const std::string& text, CTransferResult& result)
{
    const wxString url = m_Settings->url;
    const wxString name = CNetworkHandler::GetLastUrlSegment(url);
    const wxString folderUrl = url.Left(url.length() - name.length());
    // Names of this client's own: another client's upload never touches them.
    const wxString tmpName = name + "." + m_UploadTag + ".tmp";
    const wxString asideName = name + "." + m_UploadTag + ".old";
    const wxString bakName = name + ".bak";

    // Runs FTP commands in the file's folder, after libcurl has entered it; a "*" in front
    // lets a command fail without failing the request.
    auto commands = [&](std::initializer_list<wxString> list, CTransferResult& outcome) {
        CCurlPtr curl(NewRequest(folderUrl));
        if (!curl)
            return false;
        curl_slist* quote = nullptr;
        for (const wxString& command : list)
            quote = curl_slist_append(quote, command.utf8_str());
        CListPtr quoteList(quote);
        curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_POSTQUOTE, quoteList.get());
        outcome = Perform(curl.get());
        return Succeeded(outcome.code, outcome.reply);
    };
    auto dropTemporary = [&] {
        CTransferResult cleanup;
        (void)commands({"*DELE " + tmpName}, cleanup);
    };

    // 1. The whole text under this client's temporary name.
    {
        CCurlPtr curl(NewRequest(folderUrl + tmpName));
        if (!curl)
        {
            m_Handler->Log(1, "The network library is not initialized.");
            return UPLOAD_FAILED;
        }
        CUploadBody body(curl.get(), text);
        m_Handler->LogArgs(16, "Uploading %s and renaming it to %s", tmpName, name);
        m_Handler->LogArgs(4, "Uploading: %s", Shown(folderUrl + tmpName));
        result = Perform(curl.get());
    }
    if (!Succeeded(result.code, result.reply))
    {
        dropTemporary();
        return UPLOAD_FAILED;
    }

    if (!m_Version.exists)
    {
        // A new file: it takes its name only when nobody made one meanwhile.
        CCurlPtr curl(NewRequest(url));
        if (!curl)
            return UPLOAD_FAILED;
        curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
        const CTransferResult check = Perform(curl.get());
        if (check.code != CURLE_REMOTE_FILE_NOT_FOUND)
        {
            dropTemporary();
            if (check.code != CURLE_OK)
            {
                result = check;
                return UPLOAD_FAILED;
            }
            return UPLOAD_CONFLICT;
        }
        if (commands({"RNFR " + tmpName, "RNTO " + name}, result))
            return UPLOAD_OK;
        dropTemporary();
        return UPLOAD_FAILED;
    }

    // 2. The server's file is taken aside under this client's name: a rename is the one step
    // FTP makes for one client only, so from here on no other client can replace the file. What
    // was taken aside is read back; it must be the version this pass downloaded (FTP file times
    // have whole seconds, so the text itself is compared).
    wxMemoryBuffer current(1024);
    {
        CCurlPtr curl(NewRequest(folderUrl + asideName));
        if (!curl)
        {
            dropTemporary();
            return UPLOAD_FAILED;
        }
        curl_slist* quote = curl_slist_append(nullptr, ("RNFR " + name).utf8_str());
        quote = curl_slist_append(quote, ("RNTO " + asideName).utf8_str());
        CListPtr quoteList(quote);
        curl_easy_setopt(curl.get(), CURLOPT_QUOTE, quoteList.get());
        CDownloadSink sink(m_Settings->maxDownloadBytes, &current);
        sink.Attach(curl.get());
        const CTransferResult taken = Perform(curl.get());
        if (taken.code == CURLE_QUOTE_ERROR)
        {
            // Another client has the file aside right now, or it is gone: read it again.
            m_Handler->Log(16, "The file is not on the server under its name right now; it is read again.");
            dropTemporary();
            return UPLOAD_CONFLICT;
        }
        if (!Succeeded(taken.code, taken.reply) || sink.Exceeded())
        {
            // Taken aside but not read: it goes back under its name unchanged.
            result = taken;
            CTransferResult restore;
            (void)commands({"RNFR " + asideName, "RNTO " + name}, restore);
            dropTemporary();
            return UPLOAD_FAILED;
        }
    }
    if (m_Body.compare(0, std::string::npos, static_cast<const char*>(current.GetData()), current.GetDataLen()) != 0)
    {
        m_Handler->LogArgs(16, "The file changed on the server: %i bytes now, %i bytes when read.",
                           static_cast<int>(current.GetDataLen()), static_cast<int>(m_Body.size()));
        CTransferResult restore;
        (void)commands({"RNFR " + asideName, "RNTO " + name}, restore);
        dropTemporary();
        return UPLOAD_CONFLICT;
    }

    // 3. The new text takes the file's name, and the old file becomes the ".bak" copy.
    m_Handler->LogArgs(16, "Renaming %s to %s", name, bakName);
    if (!commands({"RNFR " + tmpName, "RNTO " + name}, result))
    {
        // The file must not stay missing under its name.
        CTransferResult restore;
        (void)commands({"RNFR " + asideName, "RNTO " + name}, restore);
        dropTemporary();
        return UPLOAD_FAILED;
    }
    CTransferResult backup;
    if (!commands({"*DELE " + bakName, "RNFR " + asideName, "RNTO " + bakName}, backup))
    {
        m_Handler->LogArgs(16, "Result: (%i) %i %s.", static_cast<int>(backup.code), static_cast<int>(backup.reply),
                           backup.error);
        m_Handler->LogArgs(16, "Unable to rename file: %s", asideName);
        (void)commands({"*DELE " + asideName}, backup);
    }
    return UPLOAD_OK;
}

// ---- Dated backups --------------------------------------------------------------------------

wxString CNetworkThread::GetBackupFileName() const
{
    return CClock::Now().Format("%Y%m%d-") + GetOfflineFile().GetName() + ".ics";
}

void CNetworkThread::BackupComponent(icalcomponent* pComponent)
{
    if (!pComponent || !m_Settings)
        return;
    const wxString folder = m_Settings->backupPath.GetPath();
    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0777);
    wxDir dir;
    {
        wxLogNull quiet;
        dir.Open(folder);
    }
    if (!dir.IsOpened())
    {
        m_Handler->Log(1, "Unable to read the backup folder.");
        return;
    }
    const wxString base = GetOfflineFile().GetName();
    std::vector<int> numbers;
    std::map<int, wxString> files;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
    {
        const size_t found = name.find(base);
        if (found == wxString::npos || found == 0)
            continue;
        long long number = 0;
        for (size_t i = 0; i < name.length() && name[i] >= '0' && name[i] <= '9' && number < 100000000; ++i)
            number = number * 10 + (name[i] - '0');
        numbers.push_back(static_cast<int>(number));
        files[static_cast<int>(number)] = folder + wxFILE_SEP_PATH + name;
    }
    std::sort(numbers.begin(), numbers.end(), [](int a, int b) { return SortInts2(&a, &b) < 0; });
    while (numbers.size() > 9)
    {
        const wxString path = files[numbers.front()];
        if (wxFileName::FileExists(path) && wxRemoveFile(path))
            m_Handler->LogArgs(4, "Removed backup file \"%s\"", path);
        numbers.erase(numbers.begin());
    }

    // Written beside the backup under a temporary name and renamed over it, so a failed write
    // never leaves half a backup.
    const wxString path = folder + wxFILE_SEP_PATH + GetBackupFileName();
    const wxString temporary = folder + wxFILE_SEP_PATH + "." + GetBackupFileName() + ".tmp";
    const std::string text = BuildText(pComponent);
    bool written = false;
    {
        wxLogNull quiet;
        wxFFile file;
        if (file.Open(temporary, "wb"))
        {
            written = file.Write(text.data(), text.size()) == text.size();
            written = file.Close() && written;
        }
        written = written && wxRenameFile(temporary, path, true);
        if (!written)
            wxRemoveFile(temporary);
    }
    if (written)
        m_Handler->LogArgs(4, "Created backup file \"%s\"", path);
    else
        m_Handler->LogArgs(1, "Unable to write the backup file \"%s\"", path);
}
