#include "Plugins/CalDAVPlugin/CalDAVThread.h"

#include <chrono>
#include <memory>
#include <vector>

#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Plugins/CalDAVPlugin/XMLTools.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/OnlineServices.h"
#include "Plugins/NetworkPlugin/NetworkThread.h"

namespace
{
const char* const c_UserAgent = "Toskavelin-CalDAVPlugin/1.0";
const char* const c_PropfindStart =
    "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"";

bool StartsWithNoCase(const wxString& text, const wxString& start)
{
    return text.Lower().StartsWith(start.Lower());
}
}   // namespace

CCalDAVThread::CCalDAVThread(CCalDAVHandler* handler, CalDAVSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_Settings(settings)
{
    if (!m_Settings)
        return;
    const wxString plugin = m_Handler ? m_Handler->GetPlugin() : wxString("CalDAV Calendar");
    const wxString name = m_Handler ? m_Handler->GetName() : wxString();
    if (!m_Settings->password.empty())
        Toskavelin_Decode(m_Settings->password, plugin + "-" + name);
    if (!m_Settings->proxy_password.empty())
        Toskavelin_Decode(m_Settings->proxy_password, "Proxy");
    InitOfflineFile(m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), plugin + "-" + name + "-Offline",
                    m_Settings->keepOfflineCopy);
}

CCalDAVThread::~CCalDAVThread()
{
    delete m_Settings;
}

wxThread::ExitCode CCalDAVThread::Entry()
{
    return HandleOperations(m_Handler, m_Settings ? m_Settings->pollFrequency : 0,
                            m_Settings && m_Settings->retryProxy);
}

// ---- One pass -------------------------------------------------------------------------------

uint32_t CCalDAVThread::Initialize(COffline*, bool)
{
    if (!m_Settings || !m_CalendarUrl.empty())
        return SOURCE_RESULT_OK;
    return GetCalendarUrl(m_Settings->calendar, m_CalendarUrl);
}

uint32_t CCalDAVThread::Finalize()
{
    return SOURCE_RESULT_OK;
}

uint32_t CCalDAVThread::ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling)
{
    if (!m_Settings || m_CalendarUrl.empty())
        return SOURCE_RESULT_OK;
    if (!icaltime_is_null_time(icalLastRead) && icaltime_is_valid_time(icalLastRead))
    {
        if (m_Handler)
            m_Handler->Log(16, "Reading only the calendar's changes from the CalDAV server comes later.");
        return SOURCE_RESULT_OK;
    }
    CIcalComponentMap online;
    const uint32_t result = DownloadData(online, bPolling);
    if (result != SOURCE_RESULT_OK)
        return result;
    return UpdateOffline(pOffline, icalLastRead, online);
}

uint32_t CCalDAVThread::WriteItems(icalcomponent* pIcalComponent, COffline*, bool)
{
    if (m_Handler)
    {
        m_Handler->Log(16, "Writing an item to the CalDAV server comes later.");
        // The editor learns that its item did not reach the server.
        Toskavelin_EventWritten(false, m_Handler->GetName(), CPluginHandler::GetGuid(pIcalComponent));
    }
    return SOURCE_RESULT_FAILED;
}

uint32_t CCalDAVThread::RemoveItems(icalcomponent*)
{
    if (m_Handler)
        m_Handler->Log(16, "Removing an item from the CalDAV server comes later.");
    return SOURCE_RESULT_FAILED;
}

// ---- Reading --------------------------------------------------------------------------------

namespace
{
const char* const c_DataProps = "<D:prop><D:getetag/><C:calendar-data/></D:prop>";
const size_t c_MultiGetGroup = 101;

void FreeComponents(CIcalComponentMap& map)
{
    for (auto& entry : map)
        icalcomponent_free(entry.second);
    map.clear();
}

// Text for an XML element: an href read from a reply comes back unescaped.
wxString EscapeXml(const wxString& text)
{
    wxString escaped;
    for (const wxUniChar c : text)
    {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}
}   // namespace

bool CCalDAVThread::IsOnConfiguredServer(const wxString& href) const
{
    if (href.find("://") == wxString::npos)
        return true;
    return ExtractServerFromUrl(href).IsSameAs(ExtractServerFromUrl(m_Settings->url), false);
}

uint32_t CCalDAVThread::DownloadData(CIcalComponentMap& online, bool bPolling)
{
    const auto started = std::chrono::steady_clock::now();
    wxString body;
    if (COnlineServices::UrlHasHost(COnlineServices::HOSTS_CALENDAR_QUERY, m_CalendarUrl))
    {
        const bool tasks = m_Handler && (m_Handler->GetSupport() & CALDAV_SUPPORT_TASKS) != 0;
        body = wxString("<C:calendar-query xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">") + c_DataProps +
               "<C:filter><C:comp-filter name=\"VCALENDAR\"><C:comp-filter name=\"" + (tasks ? "VTODO" : "VEVENT") +
               "\"/></C:comp-filter></C:filter></C:calendar-query>";
    }
    else
        body = wxString(c_PropfindStart) + ">" + c_DataProps + "</D:propfind>";
    const bool query = body.StartsWith("<C:");
    wxMemoryBuffer reply;
    uint32_t result = MakeRequest(m_CalendarUrl, query ? "REPORT" : "PROPFIND", "Depth: 1", body, reply);
    bool failed = result != SOURCE_RESULT_OK;
    FreeComponents(online);
    m_EventTagMap.clear();
    m_EventUIDMap.clear();
    if (!failed && !CXMLTools::GetCalendarComponents(reply, &online, m_EventTagMap, m_EventUIDMap, m_Handler))
        failed = true;
    if (!failed && online.empty() && !m_EventTagMap.empty() && !ShouldQuit())
    {
        if (m_Handler)
            m_Handler->Log(2, "Found some events but the server didn't send any content for them. Let's try with "
                              "calendar-multiget instead.");
        std::vector<wxString> groups(1);
        size_t inGroup = 0;
        for (const auto& entry : m_EventTagMap)
        {
            const wxString& href = entry.first;
            if (href.EndsWith("/"))
            {
                if (m_Handler)
                    m_Handler->LogArgs(16, "Ignored %s because it is a folder.", Shown(href));
                continue;
            }
            // A resource the server names on another host is never asked for.
            if (!IsOnConfiguredServer(href))
            {
                if (m_Handler)
                    m_Handler->LogArgs(2, "Ignored %s because it is not on the calendar's server.", Shown(href));
                continue;
            }
            if (inGroup == c_MultiGetGroup)
            {
                groups.emplace_back();
                inGroup = 0;
            }
            groups.back() += "<D:href>" + EscapeXml(href) + "</D:href>";
            ++inGroup;
        }
        m_EventTagMap.clear();
        m_EventUIDMap.clear();
        for (const wxString& group : groups)
        {
            if (ShouldQuit())
                break;
            if (!group.empty() && MultiGetDownload(group, online))
                failed = true;
        }
    }
    if (m_Handler)
        m_Handler->LogArgs(4, "### Read %i items from url \"%s\" (took %i ms)", static_cast<int>(online.size()),
                           Shown(m_CalendarUrl),
                           static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - started)
                                                .count()));
    if (!failed)
        return SOURCE_RESULT_OK;
    // A full read that fails hands nothing on.
    FreeComponents(online);
    m_EventTagMap.clear();
    m_EventUIDMap.clear();
    const bool retrying = result == SOURCE_RESULT_NO_CONNECTION && m_Settings->retryProxy && UseProxy();
    if (!bPolling && !retrying)
        ShowError(wxString::Format(wxGetTranslation("Error downloading the data from the url:\n%s"), Shown(m_CalendarUrl)));
    return result == SOURCE_RESULT_OK ? SOURCE_RESULT_FAILED : result;
}

bool CCalDAVThread::MultiGetDownload(const wxString& hrefs, CIcalComponentMap& online)
{
    const wxString body = wxString("<C:calendar-multiget xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">") +
                          c_DataProps + hrefs + "</C:calendar-multiget>";
    wxMemoryBuffer reply;
    if (MakeRequest(m_CalendarUrl, "REPORT", "Depth: 1", body, reply) != SOURCE_RESULT_OK)
    {
        Toskavelin_Log(1, L"MakeRequest failed");
        return true;
    }
    if (!CXMLTools::GetCalendarComponents(reply, &online, m_EventTagMap, m_EventUIDMap, m_Handler))
    {
        Toskavelin_Log(1, L"GetCalendarComponents failed");
        return true;
    }
    return false;
}

uint32_t CCalDAVThread::UpdateOffline(COffline* pOffline, const icaltimetype&, CIcalComponentMap& online)
{
    if (pOffline && m_Handler)
        CNetworkThread::MergeWithOffline(m_Handler, pOffline, online, m_Settings->lastSync);
    for (auto it = online.begin(); it != online.end();)
    {
        if (ShouldQuit())
            break;
        Toskavelin_AddComponent(it->second, m_Handler, 0);
        it = online.erase(it);
    }
    FreeComponents(online);
    return SOURCE_RESULT_OK;
}

void CCalDAVThread::AddDTEND(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent || icalcomponent_isa(pIcalComponent) != ICAL_VEVENT_COMPONENT)
        return;
    // libical makes up an end for an event that has none, so the properties themselves tell.
    if (icalcomponent_get_first_property(pIcalComponent, ICAL_DTEND_PROPERTY) ||
        icalcomponent_get_first_property(pIcalComponent, ICAL_DURATION_PROPERTY))
        return;
    icaltimetype start = icalcomponent_get_dtstart(pIcalComponent);
    if (icaltime_is_null_time(start))
        return;
    if (start.is_date)
        icaltime_adjust(&start, 1, 0, 0, 0);
    icalcomponent_set_dtend(pIcalComponent, start);
}

// ---- Requests -------------------------------------------------------------------------------

wxString CCalDAVThread::Shown(const wxString& url)
{
    return CNetworkThread::HideCredentials(url);
}

void CCalDAVThread::InitGeneralSettings(CURL* pCurl)
{
    ConfigureTransfer(pCurl, m_Handler);
    ConfigureAccount(pCurl, AccountOf(*m_Settings));
    m_ErrorBuffer.SetBufSize(CURL_ERROR_SIZE);
    static_cast<char*>(m_ErrorBuffer.GetData())[0] = 0;
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, static_cast<char*>(m_ErrorBuffer.GetData()));
}

void CCalDAVThread::SetTarget(CURL* pCurl, const wxString& url, wxMemoryBuffer* reply, wxMemoryBuffer* headers)
{
    curl_easy_setopt(pCurl, CURLOPT_URL, static_cast<const char*>(url.utf8_str()));
    curl_easy_setopt(pCurl, CURLOPT_USERAGENT, c_UserAgent);
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 1L);
    // A redirect keeps the method and the body; an https address is never followed to http.
    curl_easy_setopt(pCurl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithNoCase(url, "https://") ? "https" : "http,https");
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, static_cast<void*>(reply));
    curl_easy_setopt(pCurl, CURLOPT_HEADERFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(pCurl, CURLOPT_HEADERDATA, static_cast<void*>(headers));
}

CURLcode CCalDAVThread::Perform(CURL* pCurl, long& status)
{
    static_cast<char*>(m_ErrorBuffer.GetData())[0] = 0;
    const CURLcode code = curl_easy_perform(pCurl);
    m_LastCode = code;
    status = 0;
    curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &status);
    if (m_Handler)
        m_Handler->LogArgs(4, "Result: (%i) %i %s.", static_cast<int>(code), static_cast<int>(status),
                           GetError(code, status, PROTOCOL_HTTP));
    return code;
}

uint32_t CCalDAVThread::ResultOf(CURLcode code, long status)
{
    if (code == CURLE_OK && status >= 200 && status <= 299)
        return SOURCE_RESULT_OK;
    const wxString error = wxString::FromUTF8(static_cast<const char*>(m_ErrorBuffer.GetData()));
    if (!error.empty())
        Toskavelin_Log(16, ("Curl error: " + error).wc_str());
    switch (code)
    {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_RECV_ERROR:
    // A server that stalls, hangs up without an answer or cannot be sent to is out of reach
    // as well: the sync loop tries again later, and no message claims the address holds no
    // calendars.
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
        return SOURCE_RESULT_NO_CONNECTION;
    default: break;
    }
    if (status == 401)
        return CALDAV_RESULT_UNAUTHORIZED;
    if (status == 501)
        return CALDAV_RESULT_NOT_IMPLEMENTED;
    if (status == 503)
        return CALDAV_RESULT_UNAVAILABLE;
    return SOURCE_RESULT_FAILED;
}

CCalDAVThread::CCurlPtr CCalDAVThread::NewTransfer(const wxString& url, wxMemoryBuffer* reply, wxMemoryBuffer* headers)
{
    CCurlPtr curl(m_Settings ? curl_easy_init() : nullptr);
    if (!curl)
    {
        if (m_Handler)
            m_Handler->Log(1, "Unable to initialize the network library.");
        return curl;
    }
    InitGeneralSettings(curl.get());
    SetTarget(curl.get(), url, reply, headers);
    return curl;
}

uint32_t CCalDAVThread::MakeRequest(const wxString& url, const wxString& method, const wxString& header,
                                    const wxString& body, wxMemoryBuffer& reply)
{
    wxMemoryBuffer headers;   // collected and dropped
    CCurlPtr curl = NewTransfer(url, &reply, &headers);
    if (!curl)
        return SOURCE_RESULT_FAILED;
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, static_cast<const char*>(method.utf8_str()));
    const std::string data = std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n") + body.utf8_str().data();
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, data.c_str());
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/xml; charset=\"utf-8\"");
    if (!header.empty())
        list = curl_slist_append(list, header.utf8_str());
    if (m_Settings->dontSendContinue)
        list = curl_slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, CListFree> owner(list);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
    if (m_Handler)
        m_Handler->LogArgs(4, "Making request: %s", Shown(url));
    long status = 0;
    const CURLcode code = Perform(curl.get(), status);
    return ResultOf(code, status);
}

CStringMap CCalDAVThread::ParseHeaders(const wxMemoryBuffer& buffer)
{
    CStringMap headers;
    if (buffer.GetDataLen() == 0)
        return headers;
    wxString text = wxString::FromUTF8(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen()) + "\n";
    size_t start = 0;
    for (size_t end = text.find('\n'); end != wxString::npos; end = text.find('\n', start))
    {
        wxString line = text.substr(start, end - start);
        start = end + 1;
        line.Trim(true);
        if (line.empty())
            continue;
        const size_t colon = line.find(':');
        if (colon == wxString::npos)
        {
            headers[line.Lower()] = wxString();
            continue;
        }
        // The blanks after the colon are optional; the value starts after them.
        wxString value = line.Mid(colon + 1);
        value.Trim(false);
        headers[line.Left(colon).Lower()] = value;
    }
    return headers;
}

wxString CCalDAVThread::ExtractServerFromUrl(const wxString& url)
{
    const size_t scheme = url.find("://");
    if (scheme == wxString::npos)
        return wxString();
    const size_t slash = url.find('/', scheme + 3);
    return slash == wxString::npos ? url : url.Left(slash);
}

wxString CCalDAVThread::MakeAbsolute(const wxString& href) const
{
    if (href.find("://") == wxString::npos)
        return ExtractServerFromUrl(m_Settings->url) + (href.StartsWith("/") ? "" : "/") + href;
    const bool secure = StartsWithNoCase(m_Settings->url, "https://");
    if (StartsWithNoCase(href, "https://") || (!secure && StartsWithNoCase(href, "http://")))
        return href;
    if (m_Handler)
        m_Handler->LogArgs(2, "The server pointed to %s, which is not followed.", Shown(href));
    return wxString();
}

// ---- Discovery ------------------------------------------------------------------------------

void CCalDAVThread::ShowError(const wxString& text)
{
    // A calendar that is closing shows no box; the log has the trouble.
    if (!m_Settings || m_Settings->suppressErrors || ShouldQuit())
        return;
    const wxString name = m_Handler ? m_Handler->GetName() : wxString();
    Toskavelin_Message("[" + CClock::Now().FormatTime() + "] " + wxString::Format(wxGetTranslation("CalDAV Error (%s)!"), name) +
                           "\n" + text,
                       wxOK | wxICON_WARNING, true);
}

uint32_t CCalDAVThread::GetCalendarOptions()
{
    wxMemoryBuffer body, headers;
    CCurlPtr curl = NewTransfer(m_Settings ? m_Settings->url : wxString(), &body, &headers);
    if (!curl)
        return SOURCE_RESULT_FAILED;
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, "OPTIONS");
    std::unique_ptr<curl_slist, CListFree> list(m_Settings->dontSendContinue ? curl_slist_append(nullptr, "Expect:")
                                                                             : nullptr);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list.get());
    if (m_Handler)
        m_Handler->LogArgs(4, "Checking options: %s", Shown(m_Settings->url));
    long status = 0;
    const CURLcode code = Perform(curl.get(), status);
    if (code == CURLE_OK && status >= 200 && status <= 299)
    {
        const char* bytes = static_cast<const char*>(headers.GetData());
        wxString text = wxString::FromUTF8(bytes, headers.GetDataLen());
        if (text.empty() && headers.GetDataLen() > 0)
            text = wxString(bytes, wxConvLocal, headers.GetDataLen());
        if (!text.Contains("calendar-access") && m_Handler)
            m_Handler->Log(2, "The OPTIONS does not contain \"calendar-access\".");
        return SOURCE_RESULT_OK;
    }
    if (status == 401)
        return CALDAV_RESULT_UNAUTHORIZED;
    (void)ResultOf(code, status);
    return SOURCE_RESULT_FAILED;
}

uint32_t CCalDAVThread::GetCalDavUrl(wxString& url)
{
    const wxString body = wxString(c_PropfindStart) +
                          "><D:prop><D:current-user-principal/><D:principal-URL/><C:calendar-home-set/></D:prop>"
                          "</D:propfind>";
    const wxString homePath = "multistatus/response/propstat/prop/calendar-home-set/href";
    wxMemoryBuffer reply;
    uint32_t result = MakeRequest(m_Settings->url, "PROPFIND", "Depth: 0", body, reply);
    if (result == CALDAV_RESULT_NOT_IMPLEMENTED)
    {
        if (m_Handler)
            m_Handler->Log(1, "The server does not support PROPFIND so finding the calendar list cannot be done. Try to "
                              "use the given url directly instead.");
        url = m_Settings->url;
        return CALDAV_RESULT_USE_GIVEN_URL;
    }
    if (result != SOURCE_RESULT_OK)
        return result;
    wxString home = CXMLTools::LoadContentFromXML(homePath, reply);
    if (home.empty())
    {
        wxString principal = CXMLTools::LoadContentFromXML("multistatus/response/propstat/prop/current-user-principal/href", reply);
        if (principal.empty())
            principal = CXMLTools::LoadContentFromXML("multistatus/response/propstat/prop/principal-URL/href", reply);
        if (principal.empty())
        {
            if (m_Handler)
                m_Handler->Log(1, "Unable to find the CalDAV url for the calendar.");
        }
        else
        {
            const wxString principalUrl = MakeAbsolute(principal);
            if (!principalUrl.empty())
            {
                wxMemoryBuffer principalReply;
                result = MakeRequest(principalUrl, "PROPFIND", "Depth: 0", body, principalReply);
                home = result == SOURCE_RESULT_OK ? CXMLTools::LoadContentFromXML(homePath, principalReply) : principal;
            }
        }
    }
    if (home.empty())
    {
        if (m_Handler)
            m_Handler->Log(1, "The calendar-home-set is not defined for the CalDAV url. Try to use the given url directly "
                              "instead.");
        url = m_Settings->url;
        return CALDAV_RESULT_USE_GIVEN_URL;
    }
    url = MakeAbsolute(home);
    if (m_Handler)
        m_Handler->LogArgs(16, "The CalDAV Url: %s", Shown(url));
    return url.empty() ? SOURCE_RESULT_FAILED : result;
}

uint32_t CCalDAVThread::GetCalendars(wxArrayString& names)
{
    wxString home;
    const uint32_t result = GetCalDavUrl(home);
    if ((result != SOURCE_RESULT_OK && result != CALDAV_RESULT_USE_GIVEN_URL) || home.empty())
    {
        if (m_Handler)
            m_Handler->Log(1, "The calendar-home-set is not set for the calendar.");
        return result;
    }
    if (result == CALDAV_RESULT_USE_GIVEN_URL)
    {
        names.Add(wxGetTranslation("Default"));
        return SOURCE_RESULT_OK;
    }
    wxMemoryBuffer reply;
    const uint32_t listed = MakeRequest(home, "PROPFIND", "Depth: 1",
                                        wxString(c_PropfindStart) +
                                            "><D:prop><D:displayname/><D:resourcetype/></D:prop></D:propfind>",
                                        reply);
    if (listed != SOURCE_RESULT_OK)
        return listed;
    CCalDAVDataArray calendars;
    if (CXMLTools::GetCalendars(reply, calendars, m_Handler) && !calendars.empty())
    {
        for (const auto& calendar : calendars)
            names.Add(calendar->strName);
    }
    else if (m_Handler)
        m_Handler->Log(1, "Unable to find any calendars.");
    return SOURCE_RESULT_OK;
}

wxArrayString CCalDAVThread::GetCalendarList(wxString& error)
{
    wxArrayString names;
    if (!m_Settings)
    {
        error = wxGetTranslation("Unable to read the calendars from the server.");
        return names;
    }
    uint32_t result = GetCalendarOptions();
    if (result == SOURCE_RESULT_OK)
        result = GetCalendars(names);
    // A refused sign-in is told as such whichever request met it; any other failure (a server
    // that is down or stalls included) is a failed read, never an empty list.
    if (result == CALDAV_RESULT_UNAUTHORIZED)
        error = wxGetTranslation("Unable to authenticate to the server.");
    else if (result != SOURCE_RESULT_OK || names.empty())
        error = wxGetTranslation("Unable to read the calendars from the server.");
    return names;
}

uint32_t CCalDAVThread::GetCalendarUrl(const wxString& calendar, wxString& url)
{
    wxString home;
    uint32_t result = GetCalDavUrl(home);
    if ((result != SOURCE_RESULT_OK && result != CALDAV_RESULT_USE_GIVEN_URL) || home.empty())
    {
        if (m_Handler)
            m_Handler->Log(1, "The calendar-home-set is not set for the calendar.");
        if (result == SOURCE_RESULT_NO_CONNECTION)
            return result;
        if (result == CALDAV_RESULT_UNAUTHORIZED)
        {
            wxString text = wxGetTranslation("Authentication failed. Verify that you have entered correct username and password.");
            if (COnlineServices::UrlHasHost(COnlineServices::HOSTS_CALENDAR_QUERY, m_Settings->url))
                text += "\n\n" + wxGetTranslation("Verify also that you are using application specific password for Toskavelin.");
            ShowError(text);
        }
        else
        {
            wxString text = wxString::Format(wxGetTranslation("The url \"%s\" does not contain any calendars."),
                                             Shown(m_Settings->url));
            // A server whose certificate is not trusted was never asked: the user learns why.
            if (m_LastCode == CURLE_PEER_FAILED_VERIFICATION || m_LastCode == CURLE_SSL_CONNECT_ERROR)
                text += "\n\n" + GetError(m_LastCode, 0, PROTOCOL_HTTP);
            ShowError(text);
        }
        return result;
    }
    const bool useGiven = result == CALDAV_RESULT_USE_GIVEN_URL;
    CCalDAVDataArray calendars;
    bool eventsInRoot = false;
    bool found = false;
    if (!useGiven)
    {
        wxMemoryBuffer reply;
        result = MakeRequest(home, "PROPFIND", "Depth: 1",
                             wxString(c_PropfindStart) +
                                 " xmlns:CS=\"http://calendarserver.org/ns/\"><D:prop><D:displayname/><D:resourcetype/>"
                                 "<C:supported-calendar-component-set/><CS:getctag/></D:prop></D:propfind>",
                             reply);
        if (result != SOURCE_RESULT_OK)
        {
            if (result != SOURCE_RESULT_NO_CONNECTION)
                ShowError(wxGetTranslation("Failed to read the calendar from the server."));
            return result;
        }
        found = CXMLTools::GetCalendars(reply, calendars, m_Handler, &eventsInRoot) && !calendars.empty() && !eventsInRoot;
    }
    if (!found)
    {
        if (m_Handler)
            m_Handler->Log(2, eventsInRoot ? "Found events when looking for calendars. Trying to get the events directly "
                                             "from the calendar url."
                                           : "Unable to find the calendars from the given url. Trying to get the events "
                                             "from the url instead.");
        url = m_Settings->url;
        if (m_Handler)
            m_Handler->SetSupport(m_Settings->support == CALDAV_SUPPORT_AUTOMATIC ? CALDAV_SUPPORT_EVENTS
                                                                                  : m_Settings->support);
        return result;
    }
    for (const auto& data : calendars)
    {
        if (!data->strName.IsSameAs(calendar, false))
            continue;
        if (m_Settings->support == CALDAV_SUPPORT_AUTOMATIC && m_Handler)
        {
            const bool tasks = data->strSupport.Contains("VTODO");
            const bool events = data->strSupport.Contains("VEVENT");
            m_Handler->SetSupport(tasks && events ? CALDAV_SUPPORT_BOTH : tasks ? CALDAV_SUPPORT_TASKS : CALDAV_SUPPORT_EVENTS);
        }
        m_CalendarTag = data->strCTag;
        url = MakeAbsolute(data->strUrl);
        return SOURCE_RESULT_OK;
    }
    wxString text = wxString::Format(wxGetTranslation("Unable to find the chosen calendar (%s).\n\nAvailable calendars are:\n"),
                                     calendar);
    for (const auto& data : calendars)
        text += data->strName + "\n";
    ShowError(text);
    return SOURCE_RESULT_OK;
}
