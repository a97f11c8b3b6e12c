#pragma once
// CTunnelProxy: an HTTP proxy of the tests' own on 127.0.0.1 (a free port) that only tunnels:
// a CONNECT to 127.0.0.1 is answered "200 Connection established" and the bytes are then
// passed both ways until either side closes; anything else is answered 405. It records the
// head of every CONNECT, so a test sees the proxy credentials a client sent.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CTunnelProxy
{
public:
    CTunnelProxy();
    ~CTunnelProxy();
    CTunnelProxy(const CTunnelProxy&) = delete;
    CTunnelProxy& operator=(const CTunnelProxy&) = delete;

    int Port() const { return m_Port; }
    // The heads of the CONNECT requests, in order.
    std::vector<std::string> Connects();

private:
    void Serve();
    void Tunnel(int client);

    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::mutex m_Guard;   // guards m_Connects
    std::vector<std::string> m_Connects;
    std::vector<std::thread> m_Tunnels;   // only the serving thread adds
    std::thread m_Thread;
};
