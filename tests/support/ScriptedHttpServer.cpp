/*
 * Serves scripted replies from background threads, so that a test can drive a client against them.
 * The constructor opens the port and starts Serve, which accepts connections and hands each to a
 * Respond thread; that one reads a request, records it, picks the reply and closes the connection.
 * Scripts and recorded requests are shared under m_Guard, the responder under a lock of its own.
 * Refusing is a handshake between two flags: the caller sets m_Refusing, and the serving thread,
 * which alone opens and closes the port while it runs, answers in m_Listening.
 */
#include "ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>

#include <openssl/ssl.h>

namespace
{
std::string Lower(std::string text)
{
    // The parameter is an unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A listener on 127.0.0.1 at that port (0: a free one, which port then names); -1 when it
// cannot be had. It reuses the address, as do the connections it accepts: one that is still
// open (a stalled request) or closing keeps no later listener of the server off the port.
int ListenOnPort(int& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return -1;
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof(address);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        ::close(listener);
        return -1;
    }
    // Handing the chosen port back lets a later call with the same variable reopen that port.
    port = ntohs(address.sin_port);
    return listener;
}
}   // namespace

CScriptedHttpServer::Reply CScriptedHttpServer::Answer(int status, const std::string& body, const std::string& headers)
{
    Reply reply;
    // Content-Length follows the extra headers directly, so each of them must bring its own line
    // end. A body of "ok" is announced as length 2.
    reply.text = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n" + headers +
                 "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return reply;
}

CScriptedHttpServer::Reply CScriptedHttpServer::Stall(const std::string& partial)
{
    Reply reply;
    reply.kind = Reply::STALL;
    reply.text = partial;
    return reply;
}

CScriptedHttpServer::Reply CScriptedHttpServer::Drop()
{
    Reply reply;
    reply.kind = Reply::DROP;
    return reply;
}

bool CScriptedHttpServer::Request::HasHeader(const std::string& name) const
{
    // The leading line break ties the match to the start of a header line: "Length" is not found
    // inside "Content-Length", and the request line can never match.
    const std::string wanted = "\r\n" + Lower(name) + ":";
    return Lower(head).find(wanted) != std::string::npos;
}

std::string CScriptedHttpServer::Request::Header(const std::string& name) const
{
    const std::string wanted = "\r\n" + Lower(name) + ":";
    // Lowering keeps the length, so a position found in the lowered copy also holds in head, whose
    // value keeps its case.
    const size_t found = Lower(head).find(wanted);
    if (found == std::string::npos)
        return "";
    size_t start = found + wanted.size();
    // The last header has no line break after it, as head ends before the blank line; end is then
    // npos and substr runs to the end of the text.
    const size_t end = head.find("\r\n", start);
    while (start < end && head[start] == ' ')
        ++start;
    return head.substr(start, end - start);
}

CScriptedHttpServer::CScriptedHttpServer(bool https, const CTestCertificates* certificates)
{
    if (https)
    {
        // SSL_write has no counterpart to the MSG_NOSIGNAL used for plain sockets, so the signal
        // is ignored for the whole process.
        std::signal(SIGPIPE, SIG_IGN);   // a client that hangs up must not end the test
        if (!certificates)
        {
            m_OwnCertificates = std::make_unique<CTestCertificates>();
            certificates = m_OwnCertificates.get();
        }
        m_Certificates = certificates;
        m_TlsContext = certificates->NewServerContext();
        if (!m_TlsContext)
            return;
    }
    // Opened before the thread starts, so Port and Url are valid as soon as the constructor
    // returns.
    m_Listener = ListenOnPort(m_Port);
    if (m_Listener < 0)
        return;
    m_Listening = true;
    m_Thread = std::thread([this] { Serve(); });
}

CScriptedHttpServer::~CScriptedHttpServer()
{
    // The order matters: the flag releases stalled replies, Serve joins the answering threads
    // before it ends, and after that nobody uses the listener or the TLS context any more.
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Listener >= 0)
        close(m_Listener);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_TlsContext));
}

void CScriptedHttpServer::Script(const std::string& path, std::vector<Reply> replies)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Scripts[path] = std::move(replies);
    // A new script starts from its first reply. An empty one leaves the path to the responder.
    m_Taken[path] = 0;
}

void CScriptedHttpServer::SetResponder(std::function<Reply(const Request&)> responder)
{
    // Waits for a responder call in progress, so a responder must not call this itself: it would
    // block on its own lock.
    std::lock_guard<std::mutex> lock(m_ResponderGuard);
    m_Responder = std::move(responder);
}

bool CScriptedHttpServer::SetRefusing(bool refusing)
{
    m_Refusing = refusing;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // m_Listening equal to refusing means that the serving thread has not acted yet. When the port
    // cannot be reopened, this gives up after 5 seconds.
    while (m_Listening == refusing && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m_Listening != refusing;
}

std::string CScriptedHttpServer::Url(const std::string& path) const
{
    return (m_TlsContext ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_Port) + path;
}

std::string CScriptedHttpServer::CaFile() const
{
    return m_TlsContext && m_Certificates ? m_Certificates->CaFile() : std::string();
}

std::vector<CScriptedHttpServer::Request> CScriptedHttpServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    return m_Requests;
}

void CScriptedHttpServer::Serve()
{
    while (!m_Stop)
    {
        // True when state and wish differ: refusing with an open listener, or not refusing without
        // one. A failed reopening is tried again on the next pass.
        if (m_Refusing == (m_Listener >= 0))
        {
            if (m_Listener >= 0)
            {
                close(m_Listener);
                m_Listener = -1;
            }
            else
                m_Listener = ListenOnPort(m_Port);
            m_Listening = m_Listener >= 0;
        }
        if (m_Listener < 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd waiting{m_Listener, POLLIN, 0};
        // The 50 ms limit lets the loop notice m_Stop and m_Refusing even when no client connects.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = accept(m_Listener, nullptr, nullptr);
        if (connection >= 0)
            m_Answers.emplace_back([this, connection] { Respond(connection); });
    }
    // Finished threads also stay in the list until here, as a joinable thread must not be
    // destroyed.
    for (std::thread& answer : m_Answers)
        answer.join();
}

void CScriptedHttpServer::Respond(int connection)
{
    SSL* tls = nullptr;
    auto finish = [&] {
        if (tls)
        {
            SSL_shutdown(tls);
            SSL_free(tls);
        }
        close(connection);
    };
    // A client that never sends its request ends it after a while.
    timeval limit{5, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    if (m_TlsContext)
    {
        tls = SSL_new(static_cast<SSL_CTX*>(m_TlsContext));
        SSL_set_fd(tls, connection);
        if (SSL_accept(tls) != 1)
        {
            // After a failed handshake SSL_shutdown must not be called, so tls is cleared and
            // finish just closes the socket.
            SSL_free(tls);
            tls = nullptr;
            finish();
            return;
        }
    }
    auto receive = [&](std::string& into) {
        char buffer[4096];
        pollfd readable{connection, POLLIN, 0};
        // Decrypted bytes may already wait inside the TLS object while the socket has nothing to
        // read; polling then would time out for data that is there.
        if ((!tls || SSL_pending(tls) == 0) && poll(&readable, 1, 2000) <= 0)
            return false;
        const int got = tls ? SSL_read(tls, buffer, sizeof(buffer)) : static_cast<int>(read(connection, buffer, sizeof(buffer)));
        if (got <= 0)
            return false;
        into.append(buffer, static_cast<size_t>(got));
        return true;
    };
    auto send = [&](const std::string& text) {
        size_t sent = 0;
        // A write may take only part of the text, so it goes on from where the last one ended.
        while (sent < text.size())
        {
            const int wrote = tls ? SSL_write(tls, text.data() + sent, static_cast<int>(text.size() - sent))
                                  : static_cast<int>(::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL));
            if (wrote <= 0)
                return false;
            sent += static_cast<size_t>(wrote);
        }
        return true;
    };
    std::string data;
    // The last read may already hold the start of the body, which is split off below.
    while (data.find("\r\n\r\n") == std::string::npos && receive(data))
    {
    }
    const size_t headEnd = data.find("\r\n\r\n");
    if (headEnd == std::string::npos)
    {
        finish();
        return;
    }
    Request request;
    request.head = data.substr(0, headEnd);
    request.body = data.substr(headEnd + 4);
    // "GET /a?b=1 HTTP/1.1" gives the method "GET", the path "/a" and the query "b=1".
    const std::string line = request.head.substr(0, request.head.find("\r\n"));
    request.method = line.substr(0, line.find(' '));
    const size_t start = line.find(' ') + 1;
    const std::string target = line.substr(start, line.find(' ', start) - start);
    const size_t mark = target.find('?');
    request.path = target.substr(0, mark);
    request.query = mark == std::string::npos ? std::string() : target.substr(mark + 1);
    // Without the header atol gets an empty string and gives 0, so no body is awaited.
    const size_t length = static_cast<size_t>(std::atol(request.Header("Content-Length").c_str()));
    // Such a client holds its body back until it is told to go on.
    if (request.body.size() < length && Lower(request.Header("Expect")) == "100-continue")
        send("HTTP/1.1 100 Continue\r\n\r\n");
    // If the client stops early, the request is still recorded and answered with the part that
    // came.
    while (request.body.size() < length && receive(request.body))
    {
    }
    Reply reply = Answer(404, "");
    bool scripted = false;
    {
        std::lock_guard<std::mutex> lock(m_Guard);
        // Recorded before anything is answered, so a test that has its answer finds the request in
        // Requests.
        m_Requests.push_back(request);
        auto script = m_Scripts.find(request.path);
        if (script != m_Scripts.end() && !script->second.empty())
        {
            size_t& taken = m_Taken[request.path];
            // With two replies, the first three requests take indexes 0, 1 and min(2, 1) = 1.
            reply = script->second[std::min(taken, script->second.size() - 1)];
            ++taken;
            scripted = true;
        }
    }
    if (!scripted)
    {
        // m_Guard is already released here, so a responder may call Requests or Script.
        std::lock_guard<std::mutex> lock(m_ResponderGuard);
        if (m_Responder)
            reply = m_Responder(request);
    }
    if (reply.before)
        reply.before();
    if (reply.kind == Reply::STALL)
    {
        if (!reply.text.empty())
            send(reply.text);
        // The connection stays open and silent until the destructor sets m_Stop.
        while (!m_Stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    else if (reply.kind == Reply::ANSWER)
        send(reply.text);
    // A DROP arrives here without a byte of reply sent.
    finish();
}
