// The scripted server stops listening and listens on its port again while a request it holds
// unanswered keeps a connection on that port, whether its client still waits or gave up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "ScriptedHttpServer.h"
#include "WaitUntil.h"

namespace
{
// A connection to the server's port with the request sent; -1 when there is none.
int SendRequest(int port, const std::string& path)
{
    const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (connection < 0 || ::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::send(connection, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    {
        if (connection >= 0)
            ::close(connection);
        return -1;
    }
    return connection;
}

// The whole answer to a request of the path, read until the server closes.
std::string Get(int port, const std::string& path)
{
    const int connection = SendRequest(port, path);
    if (connection < 0)
        return std::string();
    timeval limit{20, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    std::string answer;
    char buffer[1024];
    for (ssize_t got; (got = ::recv(connection, buffer, sizeof(buffer), 0)) > 0;)
        answer.append(buffer, static_cast<size_t>(got));
    ::close(connection);
    return answer;
}
}   // namespace

TEST(ScriptedHttpServerTest, ListensAgainOnItsPortWhileAStalledRequestHoldsAConnection)
{
    for (const bool clientGaveUp : {false, true})
    {
        SCOPED_TRACE(clientGaveUp ? "the client gave up" : "the client waits");
        CScriptedHttpServer server;
        server.Script("/stall", {CScriptedHttpServer::Stall()});
        server.Script("/ok", {CScriptedHttpServer::Answer(200, "fine")});
        const int stalled = SendRequest(server.Port(), "/stall");
        ASSERT_GE(stalled, 0);
        ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));
        if (clientGaveUp)
            ::close(stalled);
        ASSERT_TRUE(server.SetRefusing(true));
        EXPECT_LT(SendRequest(server.Port(), "/ok"), 0);
        EXPECT_TRUE(server.SetRefusing(false));
        const std::string answer = Get(server.Port(), "/ok");
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200") << answer;
        EXPECT_EQ(answer.substr(answer.size() < 4 ? 0 : answer.size() - 4), "fine");
        if (!clientGaveUp)
            ::close(stalled);
    }
}
