/*
 * Runs an accepting thread that starts one more thread for each client. Each of these reads the
 * request head, connects to the loopback port named in a CONNECT, answers, and then copies bytes
 * between the two sockets. The threads wait in poll with time-outs and check m_Stop between
 * rounds, which is how the destructor ends them. Only the list of recorded heads is shared under
 * the mutex.
 */
#include "TunnelProxy.h"

#include "ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

CTunnelProxy::CTunnelProxy()
{
    m_Listener = ListenOnLoopback(m_Port);
    if (m_Listener >= 0)
        m_Thread = std::thread([this] { Serve(); });
}

CTunnelProxy::~CTunnelProxy()
{
    // The order matters: the flag lets the serving thread finish, the join waits for it and its
    // tunnels, and only then is the listener they poll closed.
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Listener >= 0)
        close(m_Listener);
}

std::vector<std::string> CTunnelProxy::Connects()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    return m_Connects;
}

void CTunnelProxy::Serve()
{
    while (!m_Stop)
    {
        pollfd waiting{m_Listener, POLLIN, 0};
        // The short time-out lets the loop notice m_Stop within about 50 ms when no client comes.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = accept(m_Listener, nullptr, nullptr);
        if (client >= 0)
            m_Tunnels.emplace_back([this, client] { Tunnel(client); });
    }
    for (std::thread& tunnel : m_Tunnels)
        tunnel.join();
}

void CTunnelProxy::Tunnel(int client)
{
    std::string head;
    char buffer[16384];
    // The head may arrive in several pieces, so reading goes on until its blank line. A client
    // that closes or sends nothing for two seconds ends the wait.
    while (head.find("\r\n\r\n") == std::string::npos && !m_Stop)
    {
        pollfd readable{client, POLLIN, 0};
        if (poll(&readable, 1, 2000) <= 0)
            break;
        const ssize_t got = read(client, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        head.append(buffer, static_cast<size_t>(got));
    }
    const size_t end = head.find("\r\n\r\n");
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::string target = line.rfind("CONNECT 127.0.0.1:", 0) == 0 ? line.substr(18, line.find(' ', 18) - 18) : "";
    int server = -1;
    if (end != std::string::npos && !target.empty())
    {
        {
            std::lock_guard<std::mutex> lock(m_Guard);
            // Recorded before connecting, so a CONNECT whose port refuses the connection is listed
            // as well, though it is answered 405.
            m_Connects.push_back(head.substr(0, end));
        }
        server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(std::atoi(target.c_str())));
        if (server >= 0 && connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        {
            close(server);
            server = -1;
        }
    }
    const std::string answer = server >= 0 ? "HTTP/1.1 200 Connection established\r\n\r\n"
                                           : "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a closed socket into an error return instead of a SIGPIPE that
    // would end the test process.
    if (send(client, answer.data(), answer.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(answer.size()) && server >= 0)
    {
        // What the client sent after its head goes first.
        const std::string rest = head.substr(end + 4);
        bool open = rest.empty() || send(server, rest.data(), rest.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(rest.size());
        while (open && !m_Stop)
        {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(ends, 2, 50) <= 0)
                continue;
            for (int i = 0; i < 2 && open; ++i)
            {
                // Hang-ups and errors count as readable too: the read then returns zero or less,
                // which closes the tunnel.
                if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t got = read(ends[i].fd, buffer, sizeof(buffer));
                // ends[1 - i] is the opposite socket. End of data, an error or a short send on
                // either side ends both directions.
                open = got > 0 && send(ends[1 - i].fd, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) == got;
            }
        }
    }
    if (server >= 0)
        close(server);
    close(client);
}
