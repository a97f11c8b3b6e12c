#pragma once
// CItemSchedule: the day or week schedule. For now only its overlap layout is built, which the
// month calendar shares: it spreads the placements of one row, day or day column over
// side-by-side lanes.
//
// How the lanes are chosen: records are taken in list order (the store's order by start time,
// so earlier items take the left lanes); each gets the lowest lane from 1 that no earlier record
// it overlaps holds. Then each record widens to the right over the lanes that none of the records
// it overlaps holds, up to the last lane in use. The result is the number of lanes, at least 1.
// GUI thread only.

#include "Application/Calendar/EventPosition.h"

class CItemSchedule
{
public:
    // Sets column, span and otherItemsOnColumn of every record; the number of lanes, at least 1.
    // With bDateOnly two records overlap when their local calendar dates meet (an end that differs
    // from its start counts one minute earlier, so an end at midnight does not reach the next
    // day); otherwise when each starts before the other ends.
    static int CheckEventOverlap(CEventPositionArray& eventsArray, bool bDateOnly);

    // Whether the two spans overlap in the mode of CheckEventOverlap.
    static bool Overlaps(const EventPosition& a, const EventPosition& b, bool bDateOnly);
};
