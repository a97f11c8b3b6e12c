// Which troubles of a calendar reach the user: each kind once per calendar, another kind when
// the trouble changes, and the same kind again only after the calendar worked.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Model/CalendarProblems.h"

namespace
{
struct Step
{
    const char* calendar;
    int kind;     // reported; 0 with clear set: nothing reported
    int clear;    // cleared before the report (0: none)
    bool told;    // the report is to be shown
};

struct Sequence
{
    const char* name;
    std::vector<Step> steps;
};

const int c_Away = CALENDAR_PROBLEM_UNREACHABLE;
const int c_SignIn = CALENDAR_PROBLEM_SIGN_IN;
const int c_Upload = CALENDAR_PROBLEM_UPLOAD;
const int c_Write = CALENDAR_PROBLEM_WRITE;
// A group rather than a single kind: clearing it ends a told sign-in trouble but leaves upload and
// write troubles told.
const int c_Read = CALENDAR_PROBLEMS_OF_READING;

// Told kinds add up per calendar instead of the latest replacing the one before. In the second
// sequence Away, SignIn, Away gives true, true, false, because Away is still remembered when it
// comes back.
const Sequence c_Sequences[] = {
    {"the same trouble at every poll is told once", {{"Work", c_Away, 0, true}, {"Work", c_Away, 0, false}, {"Work", c_Away, 0, false}}},
    {"another kind is told, the first one not again",
     {{"Work", c_Away, 0, true}, {"Work", c_SignIn, 0, true}, {"Work", c_Away, 0, false}, {"Work", c_SignIn, 0, false}}},
    {"each calendar counts for itself", {{"Work", c_Away, 0, true}, {"Home", c_Away, 0, true}, {"Home", c_Away, 0, false}}},
    {"after the calendar worked the trouble is told again",
     {{"Work", c_SignIn, 0, true}, {"Work", c_SignIn, 0, false}, {"Work", 0, c_Read, false}, {"Work", c_SignIn, 0, true}}},
    {"a download that works leaves a refused upload told",
     {{"Work", c_Upload, 0, true}, {"Work", 0, c_Read, false}, {"Work", c_Upload, 0, false},
      {"Work", 0, CALENDAR_PROBLEMS_OF_UPLOADING, false}, {"Work", c_Upload, 0, true}}},
    {"a full disk is told once until a write works",
     {{"Home", c_Write, 0, true}, {"Home", c_Write, 0, false}, {"Home", 0, c_Read, false}, {"Home", c_Write, 0, false},
      {"Home", 0, c_Write, false}, {"Home", c_Write, 0, true}}},
    {"clearing another calendar changes nothing", {{"Work", c_Away, 0, true}, {"Home", 0, c_Read, false}, {"Work", c_Away, 0, false}}},
    {"no trouble is never told", {{"Work", CALENDAR_PROBLEM_NONE, 0, false}}},
};

TEST(CalendarProblemsTest, EachKindIsToldOncePerCalendarUntilItIsCleared)
{
    for (const Sequence& sequence : c_Sequences)
    {
        SCOPED_TRACE(sequence.name);
        // Each sequence needs a fresh object, or a kind told for "Work" in one would stay silent
        // in the next.
        CCalendarProblems problems;
        for (size_t i = 0; i < sequence.steps.size(); ++i)
        {
            const Step& step = sequence.steps[i];
            SCOPED_TRACE(i);
            // The clear goes before the report, as the step describes a calendar that worked and
            // then failed. Its result is dropped here because the test below checks it.
            if (step.clear)
                (void)problems.Clear(step.calendar, step.clear);
            // A step that only clears skips the report, and its told value is not compared. A step
            // with neither still calls Report, which lets the last sequence check that
            // CALENDAR_PROBLEM_NONE is not told.
            if (step.kind || !step.clear)
            {
                EXPECT_EQ(problems.Report(step.calendar, step.kind), step.told);
            }
        }
    }
}

TEST(CalendarProblemsTest, ClearSaysWhetherAToldKindEnded)
{
    CCalendarProblems problems;
    EXPECT_FALSE(problems.Clear("Work", c_Read));
    ASSERT_TRUE(problems.Report("Work", c_SignIn));
    ASSERT_TRUE(problems.Report("Work", c_Upload));
    // Two kinds are told, but neither is the one being cleared, so the answer is false.
    EXPECT_FALSE(problems.Clear("Work", c_Write));
    // One told kind within the group is enough for true, and only that kind goes: the upload
    // remains.
    EXPECT_TRUE(problems.Clear("Work", c_Read));
    EXPECT_EQ(problems.GetTold("Work"), c_Upload);
    EXPECT_TRUE(problems.Clear("Work", c_Upload));
    EXPECT_EQ(problems.GetTold("Work"), CALENDAR_PROBLEM_NONE);
}
}   // namespace
