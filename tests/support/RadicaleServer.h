#pragma once
// A Radicale CalDAV server (Debian's /usr/bin/radicale) for the online-source tests, on
// 127.0.0.1 at a port it picks itself, with its own scratch folder: its configuration, a users
// file (plain htpasswd, no delay after a failed sign-in), owner-only rights and its collections.
// Over https it serves certificates made for the test (CTestCertificates); CaFile() is the
// authority to trust. The server is our child: it goes with the object, and with the test
// process when a test crashes.
#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "TempDir.h"
#include "TestCertificates.h"

class CRadicaleServer
{
public:
    static const char* const c_User;       // "alice"
    static const char* const c_Password;   // planted in tests that search the log for it

    explicit CRadicaleServer(bool https = false);
    // Starts the server and waits until it listens; false when it did not come up (its log
    // tells why). Started again after Stop, it listens on the port it had and keeps its
    // collections.
    bool Start();
    void Stop() { m_Process.Stop(); }
    int Port() const { return m_Port; }
    // "http(s)://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    std::string CaFile() const { return m_Certificates ? m_Certificates->CaFile() : std::string(); }
    // Makes a calendar collection of the user (path "/alice/work/") with that display name and
    // components ("VEVENT", "VTODO" or both, comma-separated); true on 201.
    bool MakeCalendar(const std::string& path, const std::string& displayName, const std::string& components);
    // Stores a resource (iCalendar text) at the path; true on 201 or 204.
    bool PutItem(const std::string& path, const std::string& ical);
    // The resource's text as the server gives it ("" when it has none).
    std::string GetItem(const std::string& path);
    // Deletes the resource; true on 200 or 204.
    bool DeleteItem(const std::string& path);
    // Writes a resource (iCalendar text) straight into the storage of an existing collection
    // ("/alice/work/", "item.ics"), as Radicale would after a PUT, for large fixtures; true when
    // written.
    bool StoreItem(const std::string& collection, const std::string& name, const std::string& ical);
    // The server's own answer to a PROPFIND of the collection's members (Depth: 1) asking for
    // the display names, read without the product's code.
    std::string Listing(const std::string& path);
    // The file names of the collection's resources in the server's storage ("/alice/work/").
    std::vector<std::string> StoredNames(const std::string& collection) const;
    std::string Log() const;

private:
    // One request as the user with curl's library; the HTTP status, 0 when none came.
    long Request(const std::string& method, const std::string& path, const std::string& contentType,
                 const std::string& body, std::string* reply = nullptr, const char* extraHeader = nullptr);

    CTempDir m_Folder;
    std::unique_ptr<CTestCertificates> m_Certificates;   // https only
    int m_Port = 0;
    CChildProcess m_Process;
};
