/*
 * Serves canned HTTP or HTTPS replies on the loopback address. The constructor opens the listener
 * and starts one thread, which accepts connections and hands each to a thread of its own; that
 * reads the request up to its blank line, records the first line and sends what the route table
 * holds for the path. The routes are only read once the threads run, so they need no lock, while
 * the request list and the held connections share a mutex. The destructor sets a stop flag that
 * the loops check.
 */
#include "LoopbackHttpServer.h"

#include "ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <openssl/ssl.h>

CLoopbackHttpServer::CLoopbackHttpServer(std::map<std::string, Route> routes, bool https) : m_Routes(std::move(routes))
{
    if (https)
    {
        // Plain sockets are covered by MSG_NOSIGNAL in the send below, but SSL_write offers no
        // such flag, so the signal is ignored for the whole process.
        std::signal(SIGPIPE, SIG_IGN);   // a client that hangs up must not end the test
        m_Certificates = std::make_unique<CTestCertificates>();
        m_TlsContext = m_Certificates->NewServerContext();
        if (!m_TlsContext)
            return;
        m_CaFile = m_Certificates->CaFile();
    }
    m_Listener = ListenOnLoopback(m_Port);
    if (m_Listener < 0)
        return;
    m_Thread = std::thread([this] { Serve(); });
}

CLoopbackHttpServer::~CLoopbackHttpServer()
{
    m_Stop = true;
    // The serving thread joins the answering threads before it ends, so nobody else touches m_Held
    // afterwards and it is read without the lock.
    if (m_Thread.joinable())
        m_Thread.join();
    for (const Held& held : m_Held)
    {
        // The pointer is null for a plain connection, which SSL_free accepts.
        SSL_free(static_cast<SSL*>(held.tls));
        close(held.connection);
    }
    if (m_Listener >= 0)
        close(m_Listener);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_TlsContext));
}

std::string CLoopbackHttpServer::Url(const std::string& path) const
{
    return (m_TlsContext ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_Port) + path;
}

std::vector<std::string> CLoopbackHttpServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    return m_Requests;
}

void CLoopbackHttpServer::Serve()
{
    while (!m_Stop)
    {
        pollfd waiting{m_Listener, POLLIN, 0};
        // The wait ends after 50 ms at the latest, so a stop is noticed even when no client
        // connects.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = accept(m_Listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        m_Answers.emplace_back([this, connection] { Answer(connection); });
    }
    for (std::thread& answer : m_Answers)
        answer.join();
}

void CLoopbackHttpServer::Answer(int connection)
{
    ++m_Answering;
    SSL* tls = nullptr;
    if (m_TlsContext)
    {
        // A client that never completes the handshake ends it after a while.
        timeval limit{5, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        tls = SSL_new(static_cast<SSL_CTX*>(m_TlsContext));
        SSL_set_fd(tls, connection);
        if (SSL_accept(tls) != 1)
        {
            SSL_free(tls);
            close(connection);
            --m_Answering;
            return;
        }
    }
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos)
    {
        pollfd readable{connection, POLLIN, 0};
        // Bytes that TLS has already decrypted are invisible to poll, which could wait in vain for
        // them, so they are read first. A client silent for two seconds ends the reading.
        if ((!tls || SSL_pending(tls) == 0) && poll(&readable, 1, 2000) <= 0)
            break;
        const ssize_t got = tls ? SSL_read(tls, buffer, sizeof(buffer)) : read(connection, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        request.append(buffer, static_cast<size_t>(got));
    }
    const std::string line = request.substr(0, request.find("\r\n"));
    // For "GET /a HTTP/1.1" start is 4 and the next space is at 6, which gives "/a". With no
    // request at all, find's npos plus 1 wraps to 0 and the path is empty.
    const size_t start = line.find(' ') + 1;
    const std::string path = line.substr(start, line.find(' ', start) - start);
    {
        std::lock_guard<std::mutex> lock(m_Guard);
        m_Requests.push_back(line);
        if (path == "/silent")
        {
            // The socket and its TLS state now belong to m_Held, so this thread returns without
            // closing them.
            m_Held.push_back({connection, tls});
            --m_Answering;
            return;
        }
    }
    auto found = m_Routes.find(path);
    const Route route = found == m_Routes.end() ? Route{404, ""} : found->second;
    const bool endless = route.generatedBytes == SIZE_MAX;
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " Test\r\n";
    if (route.announceLength && !endless)
        head += "Content-Length: " + std::to_string(route.body.size() + route.generatedBytes) + "\r\n";
    if (!route.location.empty())
        head += "Location: " + route.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    // Repeats partial writes until all is sent; false once the connection takes no more, which
    // also ends the filler loop.
    auto send = [&](const char* data, size_t size) {
        size_t sent = 0;
        while (sent < size)
        {
            const ssize_t wrote = tls ? SSL_write(tls, data + sent, static_cast<int>(size - sent))
                                      : ::send(connection, data + sent, size - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return false;
            sent += static_cast<size_t>(wrote);
        }
        return true;
    };
    bool open = send(head.data(), head.size()) && send(route.body.data(), route.body.size());
    // Filler: lines of one repeated letter, each ending in CRLF.
    std::string filler(std::max<size_t>(route.piece, 1), 'x');
    // Each 64-byte line is 62 letters, then CR at index 62 and LF at 63.
    for (size_t i = 63; i < filler.size(); i += 64)
    {
        filler[i - 1] = '\r';
        filler[i] = '\n';
    }
    size_t left = route.generatedBytes;
    while (open && left > 0 && !m_Stop)
    {
        if (route.pauseMillis > 0)
        {
            // Waits in short steps, so the server ends at once when asked to.
            for (int waited = 0; waited < route.pauseMillis && !m_Stop; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // With 150000 bytes and pieces of 65536, two full pieces go out and then 18928 bytes. An
        // endless reply never lowers left, so only a failed send or the stop flag ends it.
        const size_t size = std::min(left, filler.size());
        open = send(filler.data(), size);
        if (!endless)
            left -= size;
    }
    if (tls)
    {
        SSL_shutdown(tls);
        SSL_free(tls);
    }
    close(connection);
    --m_Answering;
}
