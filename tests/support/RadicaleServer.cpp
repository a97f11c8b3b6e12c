/*
 * Runs a real Radicale process and reaches it in two ways: over HTTP through Request, and straight
 * through its storage folder on disk. Start writes the configuration, launches the process and
 * reads the port back from its log, so Url and the HTTP calls need a Start that returned true. The
 * calendar and item calls wrap Request and turn its status into their result, while StoreItem and
 * StoredNames work on the files without asking the server. Whether m_Certificates is set decides
 * between http and https throughout.
 */
#include "RadicaleServer.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <curl/curl.h>
#include <wx/dir.h>

const char* const CRadicaleServer::c_User = "alice";
const char* const CRadicaleServer::c_Password = "Pl4nted-CalDAV-Secret";

namespace
{
size_t Collect(char* data, size_t size, size_t count, void* reply)
{
    // With a null reply the data is dropped, yet the full length is still returned: libcurl takes
    // a smaller number as a write error and ends the transfer.
    if (reply)
        static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}
}   // namespace

CRadicaleServer::CRadicaleServer(bool https)
{
    if (https)
        m_Certificates = std::make_unique<CTestCertificates>();
}

std::string CRadicaleServer::Url(const std::string& path) const
{
    return (m_Certificates ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_Port) + path;
}

std::string CRadicaleServer::Log() const
{
    return CTempDir::ReadFile(m_Folder.File("radicale.log"));
}

bool CRadicaleServer::Start()
{
    const std::string folder = std::string(m_Folder.Path().utf8_str()) + "/";
    {
        // The inner blocks close both streams, which flushes them, before the process is started
        // and reads the files.
        std::ofstream users(folder + "users");
        users << c_User << ":" << c_Password << "\n";
    }
    {
        std::ofstream config(folder + "config");
        // On the first start m_Port is 0, so the system picks a free port; afterwards it holds the
        // port read from the log, and a restart asks for that one again.
        config << "[server]\nhosts = 127.0.0.1:" << m_Port << "\n";
        if (m_Certificates)
            config << "ssl = True\ncertificate = " << m_Certificates->CertificateFile()
                   << "\nkey = " << m_Certificates->KeyFile() << "\n";
        config << "[auth]\ntype = htpasswd\nhtpasswd_filename = " << folder << "users\n"
               << "htpasswd_encryption = plain\ndelay = 0\n"
               << "[rights]\ntype = owner_only\n"
               << "[storage]\nfilesystem_folder = " << folder << "collections\n"
               << "[logging]\nlevel = info\n";
    }
    const std::string log = folder + "radicale.log";
    if (!m_Process.Start({"/usr/bin/python3", "/usr/bin/radicale", "--config", folder + "config"}, log))
        return false;
    // It says where it listens: "Listening on '[127.0.0.1]:38849'".
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A server that dies early ends the wait at once instead of using up the 20 seconds.
    while (std::chrono::steady_clock::now() < until && m_Process.Alive())
    {
        const std::string text = Log();
        const size_t found = text.find("Listening on '[127.0.0.1]:");
        if (found != std::string::npos && text.find("Radicale server ready") != std::string::npos)
        {
            // atoi stops at the closing quote: "38849'" gives 38849.
            m_Port = std::atoi(text.c_str() + found + std::string("Listening on '[127.0.0.1]:").size());
            return m_Port > 0 && WaitForPort(m_Port);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

long CRadicaleServer::Request(const std::string& method, const std::string& path, const std::string& contentType,
                              const std::string& body, std::string* reply, const char* extraHeader)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return 0;
    const std::string url = Url(path);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, c_User);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, c_Password);
    // libcurl keeps this pointer without copying the text, so body has to outlive the transfer.
    // The option also turns the request into a POST, whose name CURLOPT_CUSTOMREQUEST replaces; a
    // GET therefore goes out with a body of length 0.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(reply));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    if (m_Certificates)
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_Certificates->CaFile().c_str());
    curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    if (extraHeader)
        headers = curl_slist_append(headers, extraHeader);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    long status = 0;
    // An HTTP error is still CURLE_OK here, so a 404 is returned as 404; 0 means that the transfer
    // itself failed.
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The header list is not copied by libcurl either, so it is freed after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return status;
}

bool CRadicaleServer::MakeCalendar(const std::string& path, const std::string& displayName, const std::string& components)
{
    std::string set;
    // For "VEVENT,VTODO" (12 characters) the first pass takes 0 to 5 and sets start to 7, the
    // second takes 7 to 11 and sets it to 13, which ends the loop.
    for (size_t start = 0; start <= components.size();)
    {
        size_t comma = components.find(',', start);
        if (comma == std::string::npos)
            comma = components.size();
        set += "<C:comp name=\"" + components.substr(start, comma - start) + "\"/>";
        start = comma + 1;
    }
    // The display name goes into the XML as it stands, so it has to be valid XML text already.
    const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<C:mkcalendar xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:set><D:prop>"
                             "<D:displayname>" + displayName + "</D:displayname>"
                             "<C:supported-calendar-component-set>" + set + "</C:supported-calendar-component-set>"
                             "</D:prop></D:set></C:mkcalendar>";
    return Request("MKCALENDAR", path, "application/xml; charset=utf-8", body) == 201;
}

bool CRadicaleServer::PutItem(const std::string& path, const std::string& ical)
{
    const long status = Request("PUT", path, "text/calendar; charset=utf-8", ical);
    return status == 201 || status == 204;
}

std::string CRadicaleServer::GetItem(const std::string& path)
{
    std::string reply;
    // The text of an error answer is discarded, so a caller never takes it for a resource.
    return Request("GET", path, "text/plain", "", &reply) == 200 ? reply : std::string();
}

bool CRadicaleServer::DeleteItem(const std::string& path)
{
    const long status = Request("DELETE", path, "text/plain", "");
    return status == 200 || status == 204;
}

std::vector<std::string> CRadicaleServer::StoredNames(const std::string& collection) const
{
    std::vector<std::string> names;
    // The collection starts with a slash, which joins it to the root folder's name. A folder that
    // cannot be opened gives an empty list.
    wxDir dir(m_Folder.File("collections/collection-root" + wxString::FromUTF8(collection)));
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        if (!name.StartsWith("."))
            names.push_back(std::string(name.utf8_str()));
    // A directory is read in no particular order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

bool CRadicaleServer::StoreItem(const std::string& collection, const std::string& name, const std::string& ical)
{
    // Collection and name are joined without a separator, so the collection must end in a slash.
    return CTempDir::WriteFile(m_Folder.File("collections/collection-root" + wxString::FromUTF8(collection + name)), ical);
}

std::string CRadicaleServer::Listing(const std::string& path)
{
    std::string reply;
    // The status is not looked at: an error answer's text is returned like a listing.
    Request("PROPFIND", path, "application/xml; charset=utf-8",
            "<?xml version=\"1.0\"?><D:propfind xmlns:D=\"DAV:\"><D:prop><D:displayname/></D:prop></D:propfind>", &reply,
            "Depth: 1");
    return reply;
}
