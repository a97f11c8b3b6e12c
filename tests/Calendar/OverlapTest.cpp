// The overlap lanes shared by the month calendar and the schedule: which records share a lane,
// how far a box widens, and how the date mode differs from the time mode.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Calendar/ItemSchedule.h"
#include "TestClock.h"

namespace
{
struct Span
{
    int fromDay, fromHour, fromMinute;
    int toDay, toHour, toMinute;
};

struct OverlapCase
{
    const char* name;
    bool dateOnly;
    std::vector<Span> spans;
    int lanes;
    std::string columns;   // "column/span" of each record
};

class Overlap : public ::testing::TestWithParam<OverlapCase>
{
protected:
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
};

TEST_P(Overlap, AssignsLanesAndSpans)
{
    const OverlapCase& c = GetParam();
    CEventPositionArray records;
    for (const Span& s : c.spans)
    {
        auto record = std::make_unique<EventPosition>();
        record->from = wxDateTime(wxDateTime::wxDateTime_t(s.fromDay), wxDateTime::Mar, 2026,
                                  wxDateTime::wxDateTime_t(s.fromHour), wxDateTime::wxDateTime_t(s.fromMinute));
        record->to = wxDateTime(wxDateTime::wxDateTime_t(s.toDay), wxDateTime::Mar, 2026,
                                wxDateTime::wxDateTime_t(s.toHour), wxDateTime::wxDateTime_t(s.toMinute));
        records.push_back(std::move(record));
    }
    EXPECT_EQ(CItemSchedule::CheckEventOverlap(records, c.dateOnly), c.lanes);
    std::string columns;
    for (const auto& record : records)
        columns += (columns.empty() ? "" : " ") + std::to_string(record->column) + "/" + std::to_string(record->span);
    EXPECT_EQ(columns, c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Overlap,
    ::testing::Values(
        OverlapCase{"TouchingItemsShareALane", false, {{2, 9, 0, 2, 10, 0}, {2, 9, 30, 2, 11, 0}, {2, 10, 0, 2, 12, 0}},
                    2, "1/1 2/1 1/1"},
        OverlapCase{"ALoneItemWidensOverEveryLane",
                    false,
                    {{2, 9, 0, 2, 10, 0}, {2, 9, 30, 2, 11, 0}, {2, 10, 0, 2, 12, 0}, {2, 13, 0, 2, 14, 0}},
                    2,
                    "1/1 2/1 1/1 1/2"},
        OverlapCase{"ThreeAtOnceTakeThreeLanes", false, {{2, 9, 0, 2, 10, 0}, {2, 9, 0, 2, 10, 0}, {2, 9, 0, 2, 10, 0}},
                    3, "1/1 2/1 3/1"},
        OverlapCase{"SameDayOverlapsInDateMode", true, {{2, 9, 0, 2, 10, 0}, {2, 10, 0, 2, 11, 0}}, 2, "1/1 2/1"},
        OverlapCase{"MidnightEndDoesNotReachTheNextDay", true, {{2, 0, 0, 3, 0, 0}, {3, 8, 0, 3, 9, 0}}, 1, "1/1 1/1"},
        OverlapCase{"MultiDaySpanMeetsALaterDay", true, {{2, 0, 0, 5, 0, 0}, {4, 8, 0, 4, 9, 0}, {6, 8, 0, 6, 9, 0}}, 2,
                    "1/1 2/1 1/2"},
        OverlapCase{"EmptyListHasOneLane", false, {}, 1, ""}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });
} // namespace
