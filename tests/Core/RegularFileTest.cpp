// Plain files opened and read without waiting: a FIFO (whose blocking open waits for a writer),
// a folder and a missing name are refused with their own answer, a link is followed only when
// asked, and a read stops past its limit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "Application/Core/RegularFile.h"
#include "TempDir.h"

namespace
{
// Runs what on another thread, so that an open that waits fails the test instead of holding
// it: a writer is let in to end such a wait. Whether it had to be.
template <class What> bool Waited(const wxString& path, What what)
{
    auto run = std::async(std::launch::async, what);
    const bool waited = run.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
    if (waited)
    {
        const int writer = ::open(path.fn_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    run.get();
    return waited;
}
}   // namespace

TEST(RegularFileTest, OnlyARegularFileOpensAndNothingWaits)
{
    CTempDir dir;
    ASSERT_TRUE(CTempDir::WriteFile(dir.File("plain.ics"), "BEGIN:VCALENDAR\r\n"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.ics").fn_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.File("folder.ics").fn_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.File("plain.ics").fn_str(), dir.File("link.ics").fn_str()), 0);

    const struct
    {
        const char* name;
        bool followLinks;
        CRegularFile::eOpen expected;
        int error;   // errno with OPEN_FAILED
    } cases[] = {
        {"plain.ics", true, CRegularFile::OPEN_OK, 0},
        {"pipe.ics", true, CRegularFile::OPEN_NOT_REGULAR, 0},
        {"folder.ics", true, CRegularFile::OPEN_NOT_REGULAR, 0},
        {"missing.ics", true, CRegularFile::OPEN_FAILED, ENOENT},
        {"link.ics", true, CRegularFile::OPEN_OK, 0},
        {"link.ics", false, CRegularFile::OPEN_FAILED, ELOOP},
    };
    for (const auto& c : cases)
    {
        const wxString path = dir.File(c.name);
        CRegularFile::eOpen result = CRegularFile::OPEN_FAILED;
        int fd = -1, error = 0;
        EXPECT_FALSE(Waited(path, [&] {
            result = CRegularFile::Open(path, fd, c.followLinks);
            error = errno;
        })) << c.name << ": the open waited";
        EXPECT_EQ(result, c.expected) << c.name << (c.followLinks ? "" : " (links refused)");
        EXPECT_EQ(fd >= 0, result == CRegularFile::OPEN_OK) << c.name << ": a descriptor only with OPEN_OK";
        if (fd >= 0)
            ::close(fd);
        if (c.expected == CRegularFile::OPEN_FAILED && result == c.expected)
            EXPECT_EQ(error, c.error) << c.name;

        if (!c.followLinks)
            continue;   // a read always follows links
        std::string bytes = "left from before";
        bool read = false;
        EXPECT_FALSE(Waited(path, [&] { read = CRegularFile::Read(path, bytes); })) << c.name << ": the read waited";
        EXPECT_EQ(read, c.expected == CRegularFile::OPEN_OK) << c.name;
        EXPECT_EQ(bytes, c.expected == CRegularFile::OPEN_OK ? "BEGIN:VCALENDAR\r\n" : "") << c.name;
    }
}

TEST(RegularFileTest, AReadTakesTheWholeFileOrStopsPastItsLimit)
{
    CTempDir dir;
    const std::string large(200000, 'x');
    ASSERT_TRUE(CTempDir::WriteFile(dir.File("large"), large));
    ASSERT_TRUE(CTempDir::WriteFile(dir.File("empty"), ""));

    std::string bytes;
    ASSERT_TRUE(CRegularFile::Read(dir.File("large"), bytes));
    EXPECT_EQ(bytes, large);
    ASSERT_TRUE(CRegularFile::Read(dir.File("empty"), bytes));
    EXPECT_EQ(bytes, "");
    ASSERT_TRUE(CRegularFile::Read(dir.File("large"), bytes, 1000));
    EXPECT_GT(bytes.size(), 1000u) << "the caller sees the file is past the limit";
    EXPECT_LT(bytes.size(), large.size()) << "a read past its limit stops";
}
