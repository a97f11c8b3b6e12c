/*
 * Feeds the logger known input and checks the text that reaches a log file, a capture or standard
 * output. A call passes the level mask, gets its time prefix and goes to the active wxLog target.
 * Target and mask are shared by the whole process, so a test that swaps them has to put the
 * earlier ones back. The fixture's tests read the file while its target is still active, so they
 * see only what has been flushed.
 */
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/regex.h>

#include "Application/Core/Log.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestClock.h"

namespace
{
// Routes the logger into a real log file for one test.
class LogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = m_Dir.File("Toskavelin.log");
        m_Previous = wxLog::SetActiveTarget(new CLogStream(std::fopen(m_Path.utf8_str().data(), "w")));
        m_Mask = CLog::GetMask();
    }
    void TearDown() override
    {
        // SetActiveTarget deletes nothing: it takes the former target back and returns this test's
        // stream, which has to be deleted here. The folder is a member and outlives both steps.
        delete wxLog::SetActiveTarget(m_Previous);
        CLog::SetMask(m_Mask);
    }
    std::string FileText() { return CTempDir::ReadFile(m_Path); }

    CTempDir m_Dir;
    wxString m_Path;
    wxLog* m_Previous = nullptr;
    int m_Mask = 0;
};
}   // namespace

TEST_F(LogFileTest, LineHasWallClockElapsedTimeAndLevel)
{
    CTestClock clock;
    // Elapsed time counts from this call, so the test clock is set up before it and moved after
    // it. 3723456 ms are 3600000 + 120000 + 3000 + 456, hence 1:02:03.456.
    CLog::Initialize();
    clock.AdvanceMillis(3723456);
    CLog::Error("x");
    const wxString text = wxString::FromUTF8(FileText());
    wxRegEx line("^[0-9]{2}:[0-9]{2}:[0-9]{2}: \\[1:02:03\\.456\\] ERROR: x\n$", wxRE_ADVANCED);
    EXPECT_TRUE(line.Matches(text)) << text;
    // The wall-clock prefix is the local time of the moment the line was logged.
    const wxString expected = wxDateTime(wxLongLong(clock.Millis())).Format("%X: ");
    EXPECT_TRUE(text.StartsWith(expected)) << text << " expected " << expected;
}

TEST_F(LogFileTest, PlainTextWithPercentIsUnchanged)
{
    CLog::Error("100% sure %s %i");
    EXPECT_NE(FileText().find("ERROR: 100% sure %s %i\n"), std::string::npos) << FileText();
}

TEST_F(LogFileTest, LinesFromOtherThreadsWaitForTheMainLoopFlush)
{
    std::thread worker([] { CLog::Error("from the worker"); });
    // After the join the line has been logged, so its absence from the file shows buffering and
    // not a slow thread.
    worker.join();
    EXPECT_EQ(FileText().find("from the worker"), std::string::npos);
    wxLog::FlushActive();
    EXPECT_NE(FileText().find("ERROR: from the worker"), std::string::npos);
}

// Start-up logs before the log file opens (a settings file's warnings): a target made to keep
// lines holds them, and the file's target writes them first; a plain target drops them.
TEST(LogKept, LinesBeforeTheFileOpensAreWrittenFirst)
{
    CTempDir dir;
    const wxString path = dir.File("Toskavelin.log");
    const int mask = CLog::GetMask();
    CLog::SetMask(LOG_ERROR | LOG_WARNING);
    wxLog* previous = wxLog::SetActiveTarget(new CLogStream(nullptr));
    CLog::Warning("dropped");
    delete wxLog::SetActiveTarget(new CLogStream(nullptr, true));
    CLog::Warning("kept");
    CLog::Error("kept too");
    auto* file = new CLogStream(std::fopen(path.utf8_str().data(), "w"));
    wxLog* early = wxLog::SetActiveTarget(file);
    // The kept lines have to be taken over before their target is deleted, and before the next
    // warning, which would otherwise stand first in the file.
    file->WriteKeptLines(*static_cast<CLogStream*>(early));
    delete early;
    CLog::Warning("after");
    delete wxLog::SetActiveTarget(previous);
    CLog::SetMask(mask);
    const std::string text = CTempDir::ReadFile(path);
    EXPECT_EQ(text.find("dropped"), std::string::npos) << text;
    const size_t kept = text.find("WARNING: kept\n");
    const size_t keptToo = text.find("ERROR: kept too\n");
    const size_t after = text.find("WARNING: after\n");
    EXPECT_LT(kept, keptToo) << text;
    EXPECT_LT(keptToo, after) << text;
    // A missing line gives npos, the largest size_t, which the comparison above would accept for
    // the last line. With this check the chain proves that all three lines are there.
    EXPECT_NE(after, std::string::npos) << text;
}

TEST(Log, MaskBitsFilterLevels)
{
    struct Row
    {
        int mask;
        const char* expected;   // which of E W M V D get through
    };
    // Bits 1, 2, 4, 8 and 16 let E, W, M, V and D through. 0x18 is 16 + 8, hence VD; in 0x8007 the
    // bit 0x8000 adds no level to EWM.
    const Row rows[] = {
        {0, ""}, {1, "E"}, {2, "W"}, {4, "M"}, {8, "V"}, {16, "D"}, {0x8007, "EWM"}, {0x1F, "EWMVD"}, {0x18, "VD"},
    };
    for (const Row& row : rows)
    {
        CLogCapture capture(row.mask);
        CLog::Error("E");
        CLog::Warning("W");
        CLog::MessageArgs("%s", "M");
        CLog::VerboseArgs("%i", 8);
        CLog::DebugArgs("D%s", wxString(""));
        std::string got;
        if (capture.Contains("ERROR: E")) got += "E";
        if (capture.Contains("WARNING: W")) got += "W";
        // Message and verbose lines carry no level name, so their text follows directly on the
        // bracket that closes the elapsed time.
        if (capture.Contains("] M")) got += "M";
        if (capture.Contains("] 8")) got += "V";
        if (capture.Contains("DEBUG: D")) got += "D";
        EXPECT_EQ(got, row.expected) << "mask " << row.mask;
    }
}

TEST(Log, FormatTakesWideAndNarrowTexts)
{
    EXPECT_EQ(CLog::Format("%s and %hs and %S (%i)", wxString(L"wide \u00e4"), "narrow", "other", 3),
              wxString(L"wide \u00e4 and narrow and other (3)"));
}

TEST(Log, ElapsedTimeFields)
{
    EXPECT_EQ(CLog::FormatElapsed(0), "0:00:00.000");
    EXPECT_EQ(CLog::FormatElapsed(3723456), "1:02:03.456");
    EXPECT_EQ(CLog::FormatElapsed(59999), "0:00:59.999");
    // Hours are not wrapped into days, and their field grows past two digits.
    EXPECT_EQ(CLog::FormatElapsed(100 * 3600000 + 1), "100:00:00.001");
}

TEST(Log, DateTimeOfAnInvalidDate)
{
    CLogCapture capture;
    CLog::DateTime(LOG_DEBUG, "Start", wxDateTime(), false);
    EXPECT_TRUE(capture.Contains("] Start Invalid time"));
}

TEST(Log, EchoToStandardOutputOnlyWithDebug)
{
    {
        // Both masks let the error through, so the silence here is not filtering. 0x801F adds the
        // verbose and debug bits, 8 and 16.
        CLogCapture capture(0x8007);
        testing::internal::CaptureStdout();
        CLog::Error("quiet");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    {
        CLogCapture capture(0x801F);
        testing::internal::CaptureStdout();
        CLog::Error("loud");
        EXPECT_NE(testing::internal::GetCapturedStdout().find("] ERROR: loud\n"), std::string::npos);
    }
}
