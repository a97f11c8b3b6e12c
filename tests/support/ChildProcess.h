#pragma once
// A program run in a process of its own by the tests: its environment the test's with some
// entries replaced, its output in a file; killed when the test drops it still running.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/utils.h>

#include "TempDir.h"

extern char** environ;

// One run of a program in its own process, its output in a file.
class CProcess
{
public:
    CProcess(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
             const wxString& folder, const wxString& outputFile)
        : m_OutputFile(outputFile)
    {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
        {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& set : env)
                replaced = replaced || entry.compare(0, set.find('=') + 1, set, 0, set.find('=') + 1) == 0;
            if (!replaced)
                environment.push_back(entry);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());

        // Everything the child needs is made before the fork: it only redirects and executes.
        std::vector<char*> a, e;
        for (std::string& arg : argv)
            a.push_back(arg.data());
        a.push_back(nullptr);
        for (std::string& entry : environment)
            e.push_back(entry.data());
        e.push_back(nullptr);
        const std::string output = outputFile.ToStdString();
        const std::string start = folder.ToStdString();
        m_Pid = fork();
        if (m_Pid == 0)
        {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            if (!start.empty() && chdir(start.c_str()) != 0)
                _exit(126);
            execve(a[0], a.data(), e.data());
            _exit(127);
        }
    }
    ~CProcess()
    {
        if (m_Pid > 0 && m_Status == -1)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }

    pid_t Pid() const { return m_Pid; }

    // Polls until the condition holds or the process ended; false on time-out.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            if (condition())
                return true;
            if (Exited())
                return condition();
            wxMilliSleep(20);
        }
        return false;
    }

    void Terminate() { kill(m_Pid, SIGTERM); }

    // The exit status, 128 + the signal when a signal ended it, -2 when it did not end in time.
    int Wait(int timeoutMs = 30000)
    {
        if (!WaitFor([] { return false; }, timeoutMs) && !Exited())
            return -2;
        return m_Status;
    }

    std::string Output() const { return CTempDir::ReadFile(m_OutputFile); }

private:
    bool Exited()
    {
        if (m_Status != -1)
            return true;
        int status = 0;
        if (waitpid(m_Pid, &status, WNOHANG) != m_Pid)
            return false;
        m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    pid_t m_Pid = -1;
    int m_Status = -1;
    wxString m_OutputFile;
};
