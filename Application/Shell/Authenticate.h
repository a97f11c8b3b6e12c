#pragma once
// CAuthenticate: the local HTTP server (CivetWeb) that receives the browser's OAuth redirect.
// It listens on 127.0.0.1 only, on the port of the setting HTTPServerPort, while the dialog
// that started an authorisation waits for its code. A redirect to "/" whose state is the one
// this launch was given hands its code to that window as custom event 2020 and gets the success
// page of the resource archive; anything else gets the failure page and an empty code.
//
// A code is taken once: after the first accepted code, and five minutes after the launch, the
// receiver refuses every request and stops. Codes never reach the log: the server's access
// lines (which carry the query) are dropped and its messages lose their query strings.
//
// Launch and shutdown run on the GUI thread; the request handler on the server's worker
// threads, which reach the GUI only through queued events.
#include <wx/string.h>

struct mg_connection;
struct mg_context;
class wxWindow;

class CAuthenticate
{
public:
    // Starts the server unless it runs; true when a server runs afterwards. The window receives
    // the codes; strState is the state a redirect must carry (empty refuses every redirect).
    static bool LaunchHTTPServer(wxWindow* pWindow, const wxString& strState);
    // Stops the server if it runs; returns once its worker threads have ended.
    static void ShutdownHTTPServer();
    static bool IsRunning() { return c_ServerContext != nullptr; }

    // How long a launch accepts a redirect, in seconds.
    static constexpr int c_LifetimeSeconds = 300;

private:
    static int requestHandler(mg_connection* conn, void* pWindow);
    static int logHandler(const mg_connection* conn, const char* message);
    static int accessLogHandler(const mg_connection* conn, const char* message);

    static mg_context* c_ServerContext;   // the running server, null when none; GUI thread
};
