#include "Application/Model/ZoneDays.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Application/Model/LocalTime.h"

namespace
{
const long long c_DaySeconds = 86400;
const int c_FirstYear = 1971;
const int c_LastYear = 2036;

// The zones noted, in the order noted; a zone's place is its number in the table below.
const int c_MaxZones = 64;
std::atomic<const icaltimezone*> g_Zones[c_MaxZones];
std::atomic<int> g_ZoneCount{0};
std::mutex g_NoteGuard;

// The offsets found, one word an entry, so that the sources' threads read and fill them without
// a lock: "filled", "the whole day keeps the offset", the zone's number (6 bits), the day from
// 1970 (16 bits; the years taken lie within them) and the offset at that day's local midnight
// + 2^17 (18 bits).
const size_t c_Entries = 16384;
std::atomic<uint64_t> g_Midnights[c_Entries];
const uint64_t c_Filled = uint64_t(1) << 63;
const uint64_t c_Steady = uint64_t(1) << 62;
const int c_ZoneShift = 40;
const int c_DayShift = 18;
const uint64_t c_OffsetMask = (uint64_t(1) << 18) - 1;
const long long c_OffsetBias = 1LL << 17;
// No zone is further from UTC than this; wider offsets are left to libical.
const long long c_WidestOffset = 18 * 3600;

int NumberOf(const icaltimezone* zone)
{
    const int count = g_ZoneCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (g_Zones[i].load(std::memory_order_relaxed) == zone)
            return i;
    }
    return -1;
}

std::atomic<uint64_t>& EntryOf(int number, long long day)
{
    return g_Midnights[static_cast<size_t>(day + number * 4099) & (c_Entries - 1)];
}

uint64_t KeyOf(int number, long long day)
{
    return c_Filled | (uint64_t(number) << c_ZoneShift) | (uint64_t(day & 0xFFFF) << c_DayShift);
}

// libical's offset of the zone at the local midnight that starts the day; false when it is
// wider than any zone's.
bool MidnightOffset(int number, const icaltimezone* zone, long long day, long long& offset)
{
    std::atomic<uint64_t>& slot = EntryOf(number, day);
    const uint64_t key = KeyOf(number, day);
    const uint64_t known = slot.load(std::memory_order_relaxed);
    if ((known & ~(c_OffsetMask | c_Steady)) == key)
    {
        offset = static_cast<long long>(known & c_OffsetMask) - c_OffsetBias;
        return true;
    }
    icaltimetype midnight = icaltime_null_time();
    int month = 0;
    CLocalTime::CivilOfDay(day, midnight.year, month, midnight.day);
    midnight.month = month + 1;
    offset = icaltimezone_get_utc_offset(const_cast<icaltimezone*>(zone), &midnight, nullptr);
    if (offset <= -c_WidestOffset || offset >= c_WidestOffset)
        return false;
    slot.store(key | static_cast<uint64_t>(offset + c_OffsetBias), std::memory_order_relaxed);
    return true;
}
}   // namespace

void CZoneDays::NoteLasting(const icaltimezone* zone)
{
    if (!zone)
        return;
    std::lock_guard<std::mutex> lock(g_NoteGuard);
    const int count = g_ZoneCount.load(std::memory_order_relaxed);
    if (count >= c_MaxZones || NumberOf(zone) >= 0)
        return;
    g_Zones[count].store(zone, std::memory_order_relaxed);
    g_ZoneCount.store(count + 1, std::memory_order_release);
}

bool CZoneDays::UtcSeconds(const icaltimetype& local, long long& seconds)
{
    if (local.is_date || !local.zone || local.year < c_FirstYear || local.year > c_LastYear)
        return false;
    const int number = NumberOf(local.zone);
    if (number < 0)
        return false;
    // The clock keeps one offset from the midnight before the day before to the midnight after
    // the day after: no zone changes its clock twice within three days, so no change lies
    // between them, and libical gives every time of the day that offset.
    const long long day = CLocalTime::DayOfDate(local.year, local.month - 1, local.day);
    long long offset = 0;
    std::atomic<uint64_t>& entry = EntryOf(number, day);
    const uint64_t known = entry.load(std::memory_order_relaxed);
    if ((known & ~c_OffsetMask) == (KeyOf(number, day) | c_Steady))
        offset = static_cast<long long>(known & c_OffsetMask) - c_OffsetBias;
    else
    {
        if (!MidnightOffset(number, local.zone, day, offset))
            return false;
        for (long long near : {day - 1, day + 1, day + 2})
        {
            long long other = 0;
            if (!MidnightOffset(number, local.zone, near, other) || other != offset)
                return false;
        }
        // Marked as a day that keeps its offset throughout (another day may have taken the entry).
        entry.store(KeyOf(number, day) | c_Steady | static_cast<uint64_t>(offset + c_OffsetBias),
                    std::memory_order_relaxed);
    }
    // As icaltime_adjust counts it: a 60th second is the next minute's first.
    seconds = day * c_DaySeconds + (local.hour * 60LL + local.minute) * 60 + local.second - offset;
    return true;
}
