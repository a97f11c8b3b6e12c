#include "Application/Shell/Authenticate.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include <civetweb.h>
#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/intl.h>
#include <wx/stream.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Clock.h"
#include "Application/Core/ForeignText.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

namespace
{
const char* const c_SuccessPage = "#zip:/res/auth-success.html";
const char* const c_FailurePage = "#zip:/res/auth-failed.html";

// What the worker threads share with the GUI thread while a server runs.
struct ReceiverState
{
    wxString expectedState;   // the state a redirect must carry
    int64_t deadline = 0;     // seconds (CClock): later requests are refused
    bool used = false;        // a code was accepted; nothing more is
    int generation = 0;       // counts launches, so a late stop request finds its own server
};
std::mutex c_StateGuard;   // guards c_State
ReceiverState c_State;

std::mutex c_PageGuard;   // serialises the virtual file system's archive cache

// Stops the server of that launch on the GUI thread, unless a later launch replaced it.
void StopLater(int generation)
{
    if (!wxTheApp)
        return;
    wxTheApp->CallAfter([generation] {
        int current = 0;
        {
            std::lock_guard<std::mutex> lock(c_StateGuard);
            current = c_State.generation;
        }
        if (current == generation)
            CAuthenticate::ShutdownHTTPServer();
    });
}

// Ends a launch once its time is up.
class CStopTimer : public wxTimer
{
public:
    explicit CStopTimer(int generation) : m_Generation(generation) {}
    void Notify() override { StopLater(m_Generation); }

private:
    int m_Generation;
};
std::unique_ptr<CStopTimer> c_StopTimer;   // GUI thread

// The page from the resource archive with its placeholders filled; empty when it is missing.
wxString LoadPage(const char* location, bool success)
{
    const wxString archive = CAppContext::Get().GetPath(PATH_RESOURCES) + "resources.zrc";
    wxString page;
    {
        std::lock_guard<std::mutex> lock(c_PageGuard);
        wxLogNull quiet;   // a missing page is reported by the caller
        wxFileSystem fs;
        std::unique_ptr<wxFSFile> file(fs.OpenFile(CUtil::MakeFileURI(wxFileName(archive)) + location));
        wxInputStream* in = file ? file->GetStream() : nullptr;
        if (!in)
            return wxString();
        std::string bytes;
        char buffer[4096];
        while (in->Read(buffer, sizeof(buffer)).LastRead() > 0)
            bytes.append(buffer, in->LastRead());
        page = wxString::FromUTF8(bytes.data(), bytes.size());
    }
    page.Replace("%TITLE%", success ? _("Authentication succeeded!") : _("Authentication failed!"));
    page.Replace("%SUBTITLE1%", success ? _("You may close the browser window now.")
                                        : _("Make sure that you finish the authentication process"));
    page.Replace("%SUBTITLE2%",
                 success ? wxString() : _("and give Toskavelin permission to access your calendar."));
    return page;
}

// The text with every query string ("?..." up to white space or a quote) cut out.
wxString WithoutQueries(const wxString& text)
{
    wxString result;
    bool inQuery = false;
    for (wxUniChar c : text)
    {
        if (c == '?')
        {
            inQuery = true;
            result += "?<removed>";
            continue;
        }
        if (inQuery && (c == ' ' || c == '"' || c == '\'' || c == '\n'))
            inQuery = false;
        if (!inQuery)
            result += c;
    }
    return result;
}
}   // namespace

mg_context* CAuthenticate::c_ServerContext = nullptr;

bool CAuthenticate::LaunchHTTPServer(wxWindow* pWindow, const wxString& strState)
{
    int generation = 0;
    {
        std::lock_guard<std::mutex> lock(c_StateGuard);
        // Each launch is a new authorisation: only its state counts, and its time starts now.
        c_State.expectedState = wxString(strState.wc_str());
        c_State.deadline = CClock::NowSeconds() + c_LifetimeSeconds;
        c_State.used = false;
        generation = ++c_State.generation;
    }
    c_StopTimer = std::make_unique<CStopTimer>(generation);
    c_StopTimer->StartOnce(c_LifetimeSeconds * 1000);
    if (c_ServerContext)
    {
        CLog::Warning("HTTP server is already running");
        return true;
    }

    CConfig* config = CAppContext::Get().GetConfig();
    const int port = config ? config->HTTPServerPort.GetValue() : 35423;
    const std::string address = wxString::Format("127.0.0.1:%i", port).ToStdString();
    CLog::DebugArgs("Started the HTTP server on %s", wxString(address));

    const char* options[] = {"listening_ports", address.c_str(), nullptr};
    mg_callbacks callbacks;
    std::memset(&callbacks, 0, sizeof(callbacks));
    callbacks.log_message = &CAuthenticate::logHandler;
    // The access lines hold the request line with its query, the code among it: never logged.
    callbacks.log_access = &CAuthenticate::accessLogHandler;

    mg_init_library(0);
    c_ServerContext = mg_start(&callbacks, nullptr, options);
    if (!c_ServerContext)
    {
        CLog::Error("Failed to start the HTTP server");
        mg_exit_library();
        c_StopTimer.reset();
        return false;
    }
    mg_set_request_handler(c_ServerContext, "/", &CAuthenticate::requestHandler, pWindow);
    return true;
}

void CAuthenticate::ShutdownHTTPServer()
{
    if (!c_ServerContext)
        return;
    CLog::Debug("Stopped the HTTP server");
    c_StopTimer.reset();
    mg_stop(c_ServerContext);   // waits for the worker threads
    c_ServerContext = nullptr;
    mg_exit_library();
    std::lock_guard<std::mutex> lock(c_StateGuard);
    c_State.expectedState.clear();
    ++c_State.generation;   // a stop still queued for this server finds nothing to stop
}

int CAuthenticate::requestHandler(mg_connection* conn, void* pWindow)
{
    CLog::Debug("Received request");
    const mg_request_info* info = mg_get_request_info(conn);
    if (!info || !info->local_uri || std::strcmp(info->local_uri, "/") != 0)
        return 404;   // the browser's icon request and the like: no page, no event

    wxString code, state;
    bool hasState = false;
    if (info->query_string && *info->query_string)
    {
        const wxString query = CForeignText::FromBytes(info->query_string, std::strlen(info->query_string));
        for (const wxString& piece : CUtil::ParseStrings(query, "&", false))
        {
            if (piece.StartsWith("code=", &code))
                continue;
            if (piece.StartsWith("state=", &state))
                hasState = true;
        }
    }

    bool post = true;
    int generation = 0;
    {
        std::lock_guard<std::mutex> lock(c_StateGuard);
        generation = c_State.generation;
        if (c_State.used || CClock::NowSeconds() > c_State.deadline)
        {
            // The answer came already, or the dialog stopped waiting: nothing more is taken.
            CLog::Warning("The HTTP server refused a redirect: the authorisation has ended.");
            code.clear();
            post = false;
        }
        else if (c_State.expectedState.empty() || !hasState || state != c_State.expectedState)
        {
            if (!code.empty())
                CLog::Warning("The HTTP server refused a redirect whose state is not the one it was started with.");
            code.clear();
        }
        else if (!code.empty())
        {
            c_State.used = true;
        }
    }
    if (!post || !code.empty())
        StopLater(generation);

    const bool success = !code.empty();
    if (post && pWindow)
    {
        auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_AUTH_CODE);
        event->SetString(wxString(code.wc_str()));
        wxQueueEvent(static_cast<wxWindow*>(pWindow)->GetEventHandler(), event);
    }

    const wxString page = LoadPage(success ? c_SuccessPage : c_FailurePage, success);
    if (page.empty())
        return 500;
    const wxScopedCharBuffer bytes = page.utf8_str();
    const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes.length()) +
                               "\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
    mg_write(conn, header.data(), header.size());
    mg_write(conn, bytes.data(), bytes.length());
    return 200;
}

int CAuthenticate::logHandler(const mg_connection*, const char* message)
{
    if (message)
        CLog::Debug(WithoutQueries(CForeignText::FromBytes(message, std::strlen(message))));
    return 1;
}

int CAuthenticate::accessLogHandler(const mg_connection*, const char*)
{
    return 1;
}
