#pragma once
// The processes and ports of the servers that tests start: a free loopback port, a wait until a
// port accepts connections, and a child process that dies with the test process (also when a
// test crashes) and is stopped when its object goes.
#include <string>
#include <vector>

#include <sys/types.h>

// A port nobody listens on right now.
int FreePort();
// A socket listening on 127.0.0.1 at a port the system picks, which goes to port; -1 (and the
// port 0) when none could be opened. The caller closes it.
int ListenOnLoopback(int& port);
// Waits until something accepts connections on the loopback port (or gives up after 10 s).
bool WaitForPort(int port);

// A child process; SIGTERM when it goes, and SIGKILL when it has not ended ten seconds later.
class CChildProcess
{
public:
    CChildProcess() = default;
    ~CChildProcess() { Stop(); }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;
    // The standard error goes to the file when one is named.
    bool Start(const std::vector<std::string>& argv, const std::string& errorFile = "");
    // False once the process has ended.
    bool Alive();
    pid_t Pid() const { return m_Pid; }
    void Stop();
    bool Running() const { return m_Pid > 0; }

private:
    pid_t m_Pid = -1;
};
