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
#endif
}   // namespace
