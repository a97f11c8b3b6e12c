// What the store keeps of an item on the heap beside its iCalendar data: a big calendar holds
// hundreds of thousands of items, so every spare byte of a record counts.
#include <malloc.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "StoreFixture.h"

namespace
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The bytes the C library's heap holds for the program (all its arenas).
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

class StoreMemoryTest : public StoreFixture
{
};

// The occurrence data of an item with two categories keeps the two texts and no spare room
// for more (the toolkit's array makes room for 16 at its first addition).
TEST_F(StoreMemoryTest, AnItemsCategoriesTakeNoSpareRoom)
{
    const int count = 400;
    CCalendarHandler* calendar = Calendar("A");
    std::vector<std::unique_ptr<CalendarComponent>> records;
    for (int i = 0; i < count; ++i)
    {
        auto record = std::make_unique<CalendarComponent>();
        record->component = Event("UID:m" + std::to_string(i) +
                                  "\nSUMMARY:Choir\nDTSTART:20260105T090000Z\nDTEND:20260105T100000Z\n"
                                  "CATEGORIES:Work,Hobby");
        record->handlers = {calendar};
        records.push_back(std::move(record));
    }
    // The first item's data makes the texts every item with the same texts shares.
    records[0]->occurrence = CCalendarManager::MakeOccurrenceData(records[0].get());
    const size_t before = HeapInUse();
    for (int i = 1; i < count; ++i)
        records[i]->occurrence = CCalendarManager::MakeOccurrenceData(records[i].get());
    const size_t perItem = (HeapInUse() - before) / (count - 1);
    for (const auto& record : records)
    {
        ASSERT_EQ(record->occurrence->categories.size(), 2u);
        EXPECT_EQ(record->occurrence->categories[0], "Work");
        EXPECT_EQ(record->occurrence->categories[1], "Hobby");
    }
    // Two texts of the toolkit (48 bytes each and their characters) and the heap's own marks.
    EXPECT_LT(perItem, 300u) << perItem << " bytes";
    for (const auto& record : records)
        icalcomponent_free(record->component);
}

// The map from UID to record keeps a UID of 33 characters (as generated calendars and many
// programs write them) in its entry and the UID's bytes: a text of the toolkit as the key took
// 224 bytes, four bytes a character and the 48 of the text object among them.
TEST_F(StoreMemoryTest, TheUidMapKeepsAUidInItsBytes)
{
    const int count = 1000;
    std::vector<wxString> uids;
    for (int i = 0; i < count; ++i)
        uids.push_back(wxString::Format("%07d-4e5223a12fdd@perf.example", i));
    ASSERT_EQ(uids[0].length(), 33u);
    CComponentMap map;
    map.reserve(count);
    const size_t before = HeapInUse();
    for (const wxString& uid : uids)
        map.emplace(uid, nullptr);
    const size_t perItem = (HeapInUse() - before) / count;
    for (const wxString& uid : uids)
        ASSERT_EQ(map.count(uid), 1u) << uid;
    // An entry of four words and the key's length and bytes, each with the heap's own marks.
    EXPECT_LT(perItem, 112u) << perItem << " bytes";
}
#endif
}   // namespace
