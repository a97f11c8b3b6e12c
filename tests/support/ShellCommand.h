#pragma once
// A shell command a test runs (xdotool, import, xwininfo, a generator script) under a time limit
// of its own: one that does not end in time (an X tool waiting for an event that never comes) is
// killed with every process it started, and the test learns which command it was and why it
// failed instead of waiting for the test's own limit. Safe from any thread.
#include <string>

#include <gtest/gtest.h>

struct CShellRun
{
    std::string command;
    int seconds = 0;
    int status = -1;         // the exit status, 128 + the signal; -1 when it could not be started
    bool timedOut = false;   // killed at the limit
    std::string output;      // its standard output
    std::string errors;      // its standard error

    bool Succeeded() const { return !timedOut && status == 0; }
    // "`<command>` did not end within N s and was killed", "`<command>` ended with status N: <errors>"
    // or "`<command>` could not be started"; empty when it succeeded.
    std::string Failure() const;
};

// Runs the command with /bin/sh in a process group of its own and waits at most `seconds`.
CShellRun RunShell(const std::string& command, int seconds = 20);

// For ASSERT_TRUE / EXPECT_TRUE: the command ended in time with status 0; else why not.
::testing::AssertionResult ShellSucceeds(const std::string& command, int seconds = 20);

// The command's standard output; a command that does not end in time fails the test with its
// name (how one that ended ended is the caller's to check, when it matters).
std::string Shell(const std::string& command, int seconds = 10);
