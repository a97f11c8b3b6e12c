#pragma once
// CFakeOAuthService: what the tests' fake web services (CFakeGoogle, CFakeMicrosoft) have
// alike. It answers over HTTPS on 127.0.0.1 (a CScriptedHttpServer with certificates made for
// it, or shared with another server) and holds one account's tokens: the access token that
// every request of the interfaces must bear ("Authorization: Bearer"), the refresh token and
// the code that the token endpoint takes, and the access tokens it handed out. Every reply it
// gives sets the cookie of SetCookie.
//
// Faults: Fail answers the next requests of a method and path with the reply given (a 5xx, a
// stall, a reply cut off and stalled, a dropped connection, a redirect); a fault of the path
// "" takes every path but the token endpoint's. Stop refuses connections until Start. The
// handlers added with AddRoute answer more interfaces, under the fake's lock once the token has
// been checked.
//
// A fake derives from it and answers in Dispatch, which runs under m_Guard; it sets Answer as
// the server's responder in its own constructor and clears it first in its destructor, so that
// no request reaches a fake that is not whole.
//
// Threads: the server answers on threads of its own; every member may be called by the test
// while it runs. Paths and tokens are compared as sent once percent-decoded.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Plugins/Common/JSONValue.h"
#include "ScriptedHttpServer.h"

class CFakeOAuthService
{
public:
    typedef CScriptedHttpServer::Reply Reply;
    typedef CScriptedHttpServer::Request Request;
    // A handler for the requests whose decoded path starts with prefix; it fills the reply and
    // returns true, or false to leave the request to the next handler (a 404 after the last).
    typedef std::function<bool(const Request& request, const std::string& path, Reply& reply)> Route;

    CFakeOAuthService(const CFakeOAuthService&) = delete;
    CFakeOAuthService& operator=(const CFakeOAuthService&) = delete;

    CScriptedHttpServer& Server() { return m_Server; }
    // The base address ("https://127.0.0.1:port") of every interface.
    std::string Url() const { return m_Server.Url(""); }

    // ---- The account --------------------------------------------------------------------------
    void SetAccessToken(const std::string& token);
    [[nodiscard]] std::string AccessToken();
    // The token clients hold stops working; the next grant hands out a new one.
    void ExpireAccessToken();
    void SetRefreshToken(const std::string& token);
    // The code the token endpoint takes once.
    void SetAuthCode(const std::string& code);
    // Every later reply sets this cookie ("name=value; attributes"); empty: none.
    void SetCookie(const std::string& cookie);
    // The access tokens the token endpoint handed out, in order.
    [[nodiscard]] std::vector<std::string> IssuedTokens();

    // ---- Faults -------------------------------------------------------------------------------
    // The next count requests of that method ("" for any) and path ("" for every path but the
    // token endpoint's) are answered so.
    void Fail(const std::string& method, const std::string& path, const Reply& reply, int count = 1);
    // Every fault still to come is dropped: the service answers as itself again.
    void ClearFaults();
    // The next count requests of that method and path are carried out as ever, but their reply
    // is lost on the way: the client gets lost instead (Drop, Stall or another answer).
    void LoseReply(const std::string& method, const std::string& path, const Reply& lost, int count = 1);
    // The next request of that method and path is carried out as ever, but its reply waits until
    // ReleaseHeld (or the fake ends): the client's request is under way meanwhile.
    void HoldReply(const std::string& method, const std::string& path);
    // How many replies are held now.
    [[nodiscard]] int HeldReplies();
    // The held replies go, and none is held from now on.
    void ReleaseHeld();
    // No connection can be had until Start (then on the same port); false when it failed.
    bool Stop() { return m_Server.SetRefusing(true); }
    bool Start() { return m_Server.SetRefusing(false); }

    // ---- Requests -----------------------------------------------------------------------------
    [[nodiscard]] std::vector<Request> Requests() { return m_Server.Requests(); }
    // The requests of that method and path, as recorded.
    [[nodiscard]] std::vector<Request> Requests(const std::string& method, const std::string& path);

    // ---- More interfaces ----------------------------------------------------------------------
    void AddRoute(const std::string& prefix, Route route);

    // Helpers for answers: a JSON reply (with the Date header; compressed when the request
    // accepts gzip), the Date header of the program's clock (CClock), a query's or form's
    // values (decoded), the clock's time as "YYYY-MM-DDTHH:MM:SS.mmmZ", and percent-decoding
    // (of a form's value, where '+' stands for a space, with formValue).
    [[nodiscard]] static Reply JsonReply(const Request& request, int status, const CJSONValue& body);
    [[nodiscard]] static std::string DateHeader();
    [[nodiscard]] static std::map<std::string, std::string> Query(const std::string& query);
    [[nodiscard]] static std::string Now();
    [[nodiscard]] static std::string Decode(const std::string& text, bool formValue = false);

protected:
    // tokenPath: the token endpoint's, which a fault of every path leaves alone. certificates:
    // those to serve with (not owned; null makes its own).
    CFakeOAuthService(const std::string& tokenPath, const CTestCertificates* certificates);
    virtual ~CFakeOAuthService();

    // The server's responder: takes m_Guard, asks Dispatch, adds the cookie.
    Reply Answer(const Request& request);
    virtual Reply Dispatch(const Request& request) = 0;

    // Under m_Guard. A fault for the request (taken) as the reply: true when there is one.
    bool TakeFault(const Request& request, const std::string& path, Reply& reply);
    // Whether the request bears the access token held now.
    [[nodiscard]] bool Authorized(const Request& request) const;
    // The route that answers the request as the reply: true when one does.
    bool RunRoutes(const Request& request, const std::string& path, Reply& reply);
    // A new access token, held from now on and counted among those handed out.
    const std::string& IssueAccessToken();

    [[nodiscard]] static std::string Text(const CJSONValue& value);
    [[nodiscard]] static std::vector<std::string> Split(const std::string& text, char separator);

    std::mutex m_Guard;   // guards everything below
    std::string m_AccessToken = "fake-access", m_RefreshToken = "fake-refresh", m_AuthCode = "fake-code";
    std::vector<std::string> m_Issued;

private:
    struct Fault
    {
        std::string method, path;
        Reply reply;
        int count = 0;
    };
    const std::string m_TokenPath;
    std::string m_Cookie;
    std::vector<Fault> m_Lost;   // carried out, their reply replaced
    std::vector<Fault> m_Faults;
    std::vector<std::pair<std::string, Route>> m_Routes;
    std::vector<std::pair<std::string, std::string>> m_Holds;   // method and path of replies to hold
    // Replies held back wait on m_Released under m_HoldGuard (never m_Guard: other requests go on).
    std::mutex m_HoldGuard;
    std::condition_variable m_Released;
    int m_Held = 0;              // guarded by m_HoldGuard, as is:
    long long m_Releases = 0;    // how often ReleaseHeld ran
    CScriptedHttpServer m_Server;   // last: it answers until it is gone
};
