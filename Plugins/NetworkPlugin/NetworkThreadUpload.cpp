// CNetworkThread: the end of a pass that changed the data: the dated backup and the upload.
//
// How the upload avoids lost updates: the pass's download remembered the server's version of
// the file. An HTTP PUT carries If-Match with the ETag (If-Unmodified-Since when the server gave
// only a Last-Modified, If-None-Match: * when the file did not exist); a safe upload PUTs
// "<url>.tmp" and then MOVEs it with the tagged If header (Overwrite: F for a new file). Over
// FTP the text goes to "<file>.tmp" first, then the file's size and time are compared with the
// downloaded ones before the old file becomes "<file>.bak" and the new one takes its name. When
// the server's file is not the one downloaded (412, or another size or time), the file is read
// again, the pass's changes are applied to it once more and the upload is repeated once.
#include "Plugins/NetworkPlugin/NetworkThread.h"

#include <algorithm>
#include <map>

#include <libical/ical.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Plugins/Common/API.h"
#include "Plugins/NetworkPlugin/NetworkHandler.h"

namespace
{
// Apache hands out a weak ETag for a file changed within the last second.
const int64_t c_SettleMillis = 1100;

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
    if (outcome == UPLOAD_CONFLICT && !ShouldQuit())
    {
        if (result.reply == 412 || m_ProtocolType == PROTOCOL_FTP)
            m_Handler->Log(4, "The file changed on the server since it was read: it is read again and this pass's changes "
                              "are applied to it once more.");
        const std::string before = m_Body;
        if (Refresh())
        {
            if (m_Settings->backup)
                BackupComponent(m_OnlineRootComponent);
            outcome = SendData(m_OnlineRootComponent, result);
            // Other changes on the server reach the store with a fresh read.
            if (outcome == UPLOAD_OK && m_Body != before)
                Toskavelin_ReloadComponents(m_Handler->GetName());
        }
        else
            outcome = UPLOAD_FAILED;
    }
    const bool success = outcome == UPLOAD_OK;
    if (!success)
    {
        if (outcome == UPLOAD_CONFLICT)
            m_Handler->Log(1, "The file changed on the server again while it was uploaded; the changes were not written.");
        if (!result.curlError.empty())
            Toskavelin_Log(16, ("Curl error: " + result.curlError).wc_str());
        // A calendar that is closing shows no box; its items are still reported.
        if (!m_Settings->suppressErrors && !ShouldQuit())
            ShowMessage(wxString::Format(wxGetTranslation("Error uploading the data to the url:\n%s\n\nServer returned "
                                                          "result: (%i) %i %s."),
                                         HideCredentials(m_Settings->url), static_cast<int>(result.code),
                                         static_cast<int>(result.reply), result.error));
    }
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
    const wxString target = m_Settings->safeUpload ? url + ".tmp" : url;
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
    m_Handler->LogArgs(4, "Uploading: %s", HideCredentials(target));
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
    m_Handler->LogArgs(4, "Moving .tmp to %s", shownUrl);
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
    const wxString tmpName = name + ".tmp", bakName = name + ".bak";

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

    // 1. The whole text under the temporary name.
    {
        CCurlPtr curl(NewRequest(url + ".tmp"));
        if (!curl)
        {
            m_Handler->Log(1, "The network library is not initialized.");
            return UPLOAD_FAILED;
        }
        CUploadBody body(curl.get(), text);
        m_Handler->LogArgs(16, "Uploading %s and renaming it to %s", tmpName, name);
        m_Handler->LogArgs(4, "Uploading: %s", HideCredentials(url + ".tmp"));
        result = Perform(curl.get());
    }
    if (!Succeeded(result.code, result.reply))
    {
        CTransferResult cleanup;
        (void)commands({"*DELE " + tmpName}, cleanup);
        return UPLOAD_FAILED;
    }

    // 2. The server's file must still be the one that was read.
    {
        CCurlPtr curl(NewRequest(url));
        if (!curl)
            return UPLOAD_FAILED;
        curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_FILETIME, 1L);
        CTransferResult check = Perform(curl.get());
        const bool exists = check.code == CURLE_OK;
        if (!exists && check.code != CURLE_REMOTE_FILE_NOT_FOUND)
        {
            result = check;
            CTransferResult cleanup;
            (void)commands({"*DELE " + tmpName}, cleanup);
            return UPLOAD_FAILED;
        }
        curl_off_t size = -1, time = -1;
        if (exists)
        {
            curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
            curl_easy_getinfo(curl.get(), CURLINFO_FILETIME_T, &time);
        }
        const bool same = exists == m_Version.exists &&
                          (!exists || (size == m_Version.ftpSize && (time < 0 || m_Version.ftpTime < 0 || time == m_Version.ftpTime)));
        if (!same)
        {
            m_Handler->LogArgs(16, "The file changed on the server: size %i, time %i (read: size %i, time %i).",
                               static_cast<int>(size), static_cast<int>(time), static_cast<int>(m_Version.ftpSize),
                               static_cast<int>(m_Version.ftpTime));
            CTransferResult cleanup;
            (void)commands({"*DELE " + tmpName}, cleanup);
            return UPLOAD_CONFLICT;
        }
    }

    // 3. The old file becomes the ".bak" copy and the new one takes its name.
    bool backedUp = false;
    if (m_Version.exists)
    {
        m_Handler->LogArgs(16, "Deleting: %s", bakName);
        m_Handler->LogArgs(16, "Renaming %s to %s", name, bakName);
        CTransferResult rename;
        backedUp = commands({"*DELE " + bakName, "RNFR " + name, "RNTO " + bakName}, rename);
        if (!backedUp)
        {
            m_Handler->LogArgs(16, "Result: (%i) %i %s.", static_cast<int>(rename.code), static_cast<int>(rename.reply),
                               rename.error);
            m_Handler->LogArgs(16, "Unable to rename file: %s", name);
        }
    }
    if (commands({"RNFR " + tmpName, "RNTO " + name}, result))
        return UPLOAD_OK;
    if (backedUp)
    {
        // The file must not stay missing under its name.
        CTransferResult restore;
        (void)commands({"RNFR " + bakName, "RNTO " + name}, restore);
    }
    return UPLOAD_FAILED;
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
