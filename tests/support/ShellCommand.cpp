#include "ShellCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace
{
void Close(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
}   // namespace

std::string CShellRun::Failure() const
{
    if (Succeeded())
        return std::string();
    const std::string quoted = "`" + command + "`";
    if (timedOut)
        return quoted + " did not end within " + std::to_string(seconds) + " s and was killed";
    if (status == -1)
        return quoted + " could not be started";
    return quoted + " ended with status " + std::to_string(status) + (errors.empty() ? std::string() : ": " + errors);
}

CShellRun RunShell(const std::string& command, int seconds)
{
    CShellRun run;
    run.command = command;
    run.seconds = seconds;
    // Both pipes are closed on exec for every other child a thread of the test starts meanwhile.
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    {
        Close(out[0]), Close(out[1]), Close(err[0]), Close(err[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so the limit ends whatever the shell started too.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string shell = "/bin/sh", option = "-c", text = command;
    char* argv[] = {shell.data(), option.data(), text.data(), nullptr};
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    Close(out[1]);
    Close(err[1]);
    if (!started)
    {
        Close(out[0]), Close(err[0]);
        return run;
    }

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const auto left = [&] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        return ms > 0 ? static_cast<int>(ms) : 0;
    };
    while ((out[0] >= 0 || err[0] >= 0) && left() > 0)
    {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        if (::poll(fds, 2, left()) <= 0)
            continue;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0)
                (i == 0 ? run.output : run.errors).append(buffer, static_cast<size_t>(n));
            else
                Close(i == 0 ? out[0] : err[0]);
        }
    }
    Close(out[0]);
    Close(err[0]);
    int status = 0;
    pid_t ended = ::waitpid(pid, &status, WNOHANG);
    while (ended == 0 && left() > 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ended = ::waitpid(pid, &status, WNOHANG);
    }
    if (ended == 0)
    {
        run.timedOut = true;
        ::kill(-pid, SIGKILL);
        ended = ::waitpid(pid, &status, 0);
    }
    if (ended == pid)
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

::testing::AssertionResult ShellSucceeds(const std::string& command, int seconds)
{
    const CShellRun run = RunShell(command, seconds);
    if (run.Succeeded())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.Failure();
}

std::string Shell(const std::string& command, int seconds)
{
    const CShellRun run = RunShell(command, seconds);
    if (run.timedOut)
        ADD_FAILURE() << run.Failure();
    return run.output;
}
