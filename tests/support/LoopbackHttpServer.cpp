#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

CLoopbackHttpServer::CLoopbackHttpServer(std::map<std::string, Route> routes) : m_Routes(std::move(routes))
{
    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Listener, 16) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Serve(); });
}

CLoopbackHttpServer::~CLoopbackHttpServer()
{
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    for (int held : m_Held)
        close(held);
    if (m_Listener >= 0)
        close(m_Listener);
}

std::string CLoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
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
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = accept(m_Listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, 2000) <= 0)
                break;
            const ssize_t got = read(connection, buffer, sizeof(buffer));
            if (got <= 0)
                break;
            request.append(buffer, static_cast<size_t>(got));
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        const size_t start = line.find(' ') + 1;
        const std::string path = line.substr(start, line.find(' ', start) - start);
        {
            std::lock_guard<std::mutex> lock(m_Guard);
            m_Requests.push_back(line);
            if (path == "/silent")
            {
                m_Held.push_back(connection);
                continue;
            }
        }
        auto found = m_Routes.find(path);
        const Route route = found == m_Routes.end() ? Route{404, ""} : found->second;
        const std::string reply = "HTTP/1.1 " + std::to_string(route.status) + " Test\r\nContent-Length: " +
                                  std::to_string(route.body.size()) + "\r\nConnection: close\r\n\r\n" + route.body;
        size_t sent = 0;
        while (sent < reply.size())
        {
            const ssize_t wrote = write(connection, reply.data() + sent, reply.size() - sent);
            if (wrote <= 0)
                break;
            sent += static_cast<size_t>(wrote);
        }
        close(connection);
    }
}
