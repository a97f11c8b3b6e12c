#include "Application/Calendar/ItemSchedule.h"

#include <algorithm>

namespace
{
int DateKey(const wxDateTime& dt)
{
    const wxDateTime::Tm tm = dt.GetTm();
    return tm.year * 10000 + (int(tm.mon) + 1) * 100 + tm.mday;
}

// The local dates a span covers, its end moved one minute back unless it equals its start.
void DateRange(const EventPosition& record, int& first, int& last)
{
    wxDateTime end = record.to;
    if (!end.IsValid())
        end = record.from;
    if (end != record.from)
        end -= wxTimeSpan::Minute();
    first = DateKey(record.from);
    last = DateKey(end);
}
} // namespace

bool CItemSchedule::Overlaps(const EventPosition& a, const EventPosition& b, bool bDateOnly)
{
    if (!a.from.IsValid() || !b.from.IsValid())
        return false;
    if (bDateOnly)
    {
        int aFirst = 0, aLast = 0, bFirst = 0, bLast = 0;
        DateRange(a, aFirst, aLast);
        DateRange(b, bFirst, bLast);
        return bFirst <= aLast && aFirst <= bLast;
    }
    if (!a.to.IsValid() || !b.to.IsValid())
        return false;
    return b.from < a.to && b.to > a.from;
}

int CItemSchedule::CheckEventOverlap(CEventPositionArray& eventsArray, bool bDateOnly)
{
    // In date mode each record's dates are worked out once: a busy row compares every pair.
    struct Dates
    {
        bool valid = false;
        int first = 0, last = 0;
    };
    std::vector<Dates> dates(bDateOnly ? eventsArray.size() : 0);
    for (size_t i = 0; i < dates.size(); i++)
        if (eventsArray[i]->from.IsValid())
        {
            dates[i].valid = true;
            DateRange(*eventsArray[i], dates[i].first, dates[i].last);
        }
    auto overlaps = [&](size_t i, size_t j) {
        if (!bDateOnly)
            return Overlaps(*eventsArray[i], *eventsArray[j], false);
        return dates[i].valid && dates[j].valid && dates[j].first <= dates[i].last && dates[i].first <= dates[j].last;
    };
    int maxColumn = 1;
    std::vector<int> used;
    for (size_t i = 0; i < eventsArray.size(); i++)
    {
        EventPosition& current = *eventsArray[i];
        used.clear();
        for (size_t j = 0; j < i; j++)
        {
            EventPosition& earlier = *eventsArray[j];
            if (!overlaps(i, j))
                continue;
            used.push_back(earlier.column);
            earlier.otherItemsOnColumn.push_back(int(i));
            current.otherItemsOnColumn.push_back(int(j));
        }
        int column = 1;
        while (std::find(used.begin(), used.end(), column) != used.end())
            column++;
        current.column = column;
        maxColumn = std::max(maxColumn, column);
    }
    for (auto& record : eventsArray)
    {
        used.clear();
        for (int other : record->otherItemsOnColumn)
            used.push_back(eventsArray[size_t(other)]->column);
        record->span = 1;
        while (record->column + record->span <= maxColumn &&
               std::find(used.begin(), used.end(), record->column + record->span) == used.end())
            record->span++;
    }
    return maxColumn;
}
