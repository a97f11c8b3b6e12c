#pragma once
// A scripted HTTP or HTTPS server of the tests' own on 127.0.0.1 (a free port), for the replies
// a real server will not send. Each path has a script: a sequence of replies taken one per
// request, the last one repeated; a reply is a whole HTTP answer, a stall (the connection is
// held open, unanswered, until the server ends) or a dropped connection. A path without a
// script goes to the responder when one is set (a fake service with state answers there), and
// is answered 404 otherwise. Every request is recorded whole: its head and its body. Each
// connection is served on a thread of its own and closed after one answer. While refusing, the
// server listens on no port, so clients cannot connect; it listens on its port again after.
//
// The https server uses certificates made for it (CTestCertificates) unless it is given others.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestCertificates.h"

class CScriptedHttpServer
{
public:
    struct Reply
    {
        enum Kind
        {
            ANSWER,
            STALL,
            DROP,
        };
        Kind kind = ANSWER;
        std::string text;   // the whole answer (ANSWER); what is sent before the stall (STALL)
        // Called on the answering thread before anything of the reply is sent, outside the
        // server's locks (a reply held back while the service has done the request); may be
        // empty.
        std::function<void()> before;
    };
    // An answer with that status, the extra header lines ("Name: value\r\n" each) and the body,
    // its length announced.
    static Reply Answer(int status, const std::string& body = "", const std::string& headers = "");
    // No answer, or only the start of one (partial: sent, then nothing more), until the server
    // stops.
    static Reply Stall(const std::string& partial = "");
    static Reply Drop();

    struct Request
    {
        std::string method, path, head, body;   // head: request line and headers
        std::string query;                      // what follows the "?" of the target, as sent
        // The value of the first header of that name (any case), "" when absent.
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const;
    };

    // certificates: those to serve https with (not owned); null makes its own.
    explicit CScriptedHttpServer(bool https = false, const CTestCertificates* certificates = nullptr);
    ~CScriptedHttpServer();
    CScriptedHttpServer(const CScriptedHttpServer&) = delete;
    CScriptedHttpServer& operator=(const CScriptedHttpServer&) = delete;

    void Script(const std::string& path, std::vector<Reply> replies);
    // Answers the requests of paths without a script (called on the answering threads, one
    // request at a time).
    void SetResponder(std::function<Reply(const Request&)> responder);
    // Stops listening (true) or listens on the same port again (false); returns once done.
    // False when the port could not be had again.
    bool SetRefusing(bool refusing);
    int Port() const { return m_Port; }
    std::string Url(const std::string& path) const;
    // The authority to trust for https ("" for http).
    std::string CaFile() const;
    std::vector<Request> Requests();

private:
    void Serve();
    void Respond(int connection);

    const CTestCertificates* m_Certificates = nullptr;
    std::unique_ptr<CTestCertificates> m_OwnCertificates;
    void* m_TlsContext = nullptr;   // SSL_CTX*, https only
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Refusing{false};
    std::atomic<bool> m_Listening{false};   // the serving thread's answer to m_Refusing
    std::mutex m_ResponderGuard;            // one responder call at a time
    std::mutex m_Guard;   // guards the scripts and the requests
    std::map<std::string, std::vector<Reply>> m_Scripts;
    std::map<std::string, size_t> m_Taken;
    std::function<Reply(const Request&)> m_Responder;
    std::vector<Request> m_Requests;
    std::vector<std::thread> m_Answers;   // only the serving thread adds
    std::thread m_Thread;
};
