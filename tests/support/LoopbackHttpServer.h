#pragma once
// A small HTTP server of the test's own on 127.0.0.1 (a free port): it answers each request for
// a known path with that route's status and body and closes the connection; the path "/silent"
// is accepted and never answered (the connection stays open until the server ends), as a host
// that does not answer. Anything else is a 404 with an empty body. A route may also send a
// generated body of any size (never held in memory), in pieces with pauses between them, with
// or without announcing its length: a huge, a slow or an endless reply. Each connection is
// served on a thread of its own, so a slow reply holds up no other request.
//
// An https server makes a certificate authority of its own and a certificate for 127.0.0.1
// signed by it when it starts; CaFile() is that authority's PEM file, for the client to trust.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestCertificates.h"

class CLoopbackHttpServer
{
public:
    struct Route
    {
        int status;
        std::string body;
        // After the body, this many bytes of filler (text lines) are sent; SIZE_MAX: endless.
        size_t generatedBytes = 0;
        size_t piece = 64 * 1024;   // bytes sent at a time
        int pauseMillis = 0;        // between two pieces
        bool announceLength = true; // a Content-Length header; else the body ends with the connection
        std::string location = {};  // a Location header (a redirect), when not empty
    };

    explicit CLoopbackHttpServer(std::map<std::string, Route> routes, bool https = false);
    ~CLoopbackHttpServer();
    CLoopbackHttpServer(const CLoopbackHttpServer&) = delete;
    CLoopbackHttpServer& operator=(const CLoopbackHttpServer&) = delete;

    int Port() const { return m_Port; }
    // The test authority's certificate (https only; empty otherwise).
    const std::string& CaFile() const { return m_CaFile; }
    std::string Url(const std::string& path) const;
    // The request lines received so far ("GET /path HTTP/1.1").
    std::vector<std::string> Requests();

    // How many connections are being answered right now.
    int Answering() const { return m_Answering.load(); }

private:
    void Serve();
    void Answer(int connection);

    std::map<std::string, Route> m_Routes;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::mutex m_Guard;                  // guards m_Requests and m_Held
    std::vector<std::string> m_Requests;
    struct Held
    {
        int connection;
        void* tls;   // the connection's SSL, or null
    };
    std::vector<Held> m_Held;            // silent connections, closed at the end
    void* m_TlsContext = nullptr;        // the server's SSL_CTX (https), or null
    std::unique_ptr<CTestCertificates> m_Certificates;   // https only
    std::string m_CaFile;
    std::vector<std::thread> m_Answers;  // one per connection; only the serving thread adds
    std::atomic<int> m_Answering{0};
    std::thread m_Thread;
};
