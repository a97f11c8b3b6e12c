// The time limit of the shell commands the tests run: what a command prints and how it ended, and
// that one past its limit is killed at the limit together with what it started.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ShellCommand.h"
#include "WaitUntil.h"

namespace
{
// Whether the process runs (one that ended but whose parent has not reaped it does not).
bool Running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}
}   // namespace

TEST(ShellCommandTest, OutputStatusAndTheReasonOfAFailure)
{
    struct Case
    {
        const char* command;
        int seconds;
        int status;
        bool timedOut;
        const char* output;
        const char* failure;
    };
    const Case cases[] = {
        {"echo hello", 20, 0, false, "hello\n", ""},
        {"echo oops >&2; echo half; exit 3", 20, 3, false, "half\n", "`echo oops >&2; echo half; exit 3` ended with status 3: oops\n"},
        {"exec /nowhere/tool", 20, 127, false, "", "`exec /nowhere/tool` ended with status 127: "},
        {"kill -TERM $$", 20, 128 + SIGTERM, false, "", "`kill -TERM $$` ended with status 143"},
        {"echo early; sleep 60", 1, 128 + SIGKILL, true, "early\n", "`echo early; sleep 60` did not end within 1 s and was killed"},
        // Its output closed, the command still runs: the limit holds all the same.
        {"exec >/dev/null 2>&1; sleep 60", 1, 128 + SIGKILL, true, "", "did not end within 1 s"},
    };
    for (const Case& c : cases)
    {
        const auto start = std::chrono::steady_clock::now();
        const CShellRun run = RunShell(c.command, c.seconds);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(run.status, c.status) << c.command;
        EXPECT_EQ(run.timedOut, c.timedOut) << c.command;
        EXPECT_EQ(run.Succeeded(), c.status == 0) << c.command;
        EXPECT_EQ(run.output, c.output) << c.command;
        EXPECT_NE(run.Failure().find(c.failure), std::string::npos) << run.Failure();
        EXPECT_EQ(run.Failure().empty(), c.status == 0) << c.command;
        EXPECT_EQ(static_cast<bool>(ShellSucceeds(c.command, c.seconds)), c.status == 0) << c.command;
        if (c.timedOut)
        {
            EXPECT_LT(took, std::chrono::seconds(c.seconds + 15)) << c.command;
        }
    }
}

TEST(ShellCommandTest, ACommandPastItsLimitEndsWithWhatItStarted)
{
    // The shell starts a process of its own in the background, tells its id and waits for it.
    const CShellRun run = RunShell("sleep 120 & echo $!; wait", 1);
    ASSERT_TRUE(run.timedOut) << run.Failure();
    const pid_t started = std::stoi(run.output);
    ASSERT_GT(started, 0);
    EXPECT_TRUE(WaitUntil([&] { return !Running(started); }, 10000)) << "the background sleep still runs";
}
