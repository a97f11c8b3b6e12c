// A server the tests start goes when its object goes, also when it does not end on TERM.
#include <signal.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "ServerProcess.h"
#include "TempDir.h"
#include "WaitUntil.h"

TEST(ChildProcessTest, OneThatIgnoresTermIsKilledWhenItsObjectGoes)
{
    CTempDir folder;
    const std::string ready = folder.File("ready").ToStdString();
    CChildProcess child;
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", "trap '' TERM; : > '" + ready + "'; exec sleep 300"}));
    const pid_t pid = child.Pid();
    ASSERT_TRUE(WaitUntil([&] { return wxFileExists(ready); }, 20000));
    const auto start = std::chrono::steady_clock::now();
    child.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_FALSE(child.Running());
    EXPECT_NE(::kill(pid, 0), 0) << "the process is still there";
}
