#pragma once
// Servers the shared-file tests talk to, all on loopback and on free ports: a standalone Apache
// with mod_dav (Basic at /dav, Digest at /digest, read-only at /ro, all one folder), pyftpdlib
// (writable or read-only on a folder); the replies a real server will not send come from
// CScriptedHttpServer (tests/support). Each server process is our child, dies with the test process and
// is stopped when its object goes.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include <wx/string.h>

#include "ServerProcess.h"

class CApacheServer
{
public:
    static const char* const c_User;       // "bob"
    static const char* const c_Password;   // planted in tests that grep the log for it
    explicit CApacheServer(const wxString& folder);
    // The first start takes a free port (another when that one was taken meanwhile); later
    // starts use the same port again.
    bool Start();
    void Stop();
    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>/<location>/<name>"
    wxString Url(const wxString& location, const wxString& name) const;
    wxString FilePath(const wxString& name) const;
    // Writes a file into the served folder, its time set the given seconds into the past
    // (Apache gives a strong ETag only for files older than a second).
    bool PutFile(const wxString& name, const std::string& text, int ageSeconds = 5);
    std::string ReadFile(const wxString& name) const;
    // Whether the server's workers may write into the served folder (as after the start): not,
    // and every upload into it is refused.
    bool SetWritable(bool writable);
    // The access log: "<method> <path> <status> im=<If-Match> inm=<If-None-Match> if=<If>
    // dest=<Destination> ow=<Overwrite> auth=<Authorization scheme>" per request.
    std::vector<std::string> Requests() const;
    // Apache writes a request's line only after it has answered it: waits (up to 3 s) until
    // the log holds a line with the text, then gives the whole log.
    std::vector<std::string> WaitForRequest(const std::string& text) const;

private:
    void WriteConfig();

    wxString m_Folder;
    int m_Port = 0;
    bool m_Started = false;
    CChildProcess m_Process;
};

class CFtpServer
{
public:
    static const char* const c_User;       // "carol"
    static const char* const c_Password;
    // Serves the folder; without bWritable every upload is refused.
    CFtpServer(const wxString& root, bool bWritable);
    // On a port the server picks itself, read from what it reports.
    bool Start();
    void Stop() { m_Process.Stop(); }
    int Port() const { return m_Port; }
    wxString Url(const wxString& name) const;   // "ftp://127.0.0.1:<port>/<name>"

private:
    wxString m_Root;
    wxString m_Log;   // beside the root: its report of the port
    bool m_Writable;
    int m_Port = 0;
    CChildProcess m_Process;
};
