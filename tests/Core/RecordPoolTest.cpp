#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Core/RecordPool.h"

namespace
{
struct Piece
{
    unsigned char* memory;
    size_t bytes;
    unsigned char mark;
};

bool Intact(const Piece& piece)
{
    for (size_t i = 0; i < piece.bytes; ++i)
        if (piece.memory[i] != piece.mark)
            return false;
    return true;
}

// Pieces of many sizes (past a block's end and past the largest pooled size too), given back
// and taken again in a random order: each is aligned to a cache line and none overlaps another
// while both are in use, whoever takes them.
void TakeAndGiveBack(unsigned seed, size_t rounds)
{
    const size_t sizes[] = {1, 8, 63, 64, 65, 200, 448, 1000, 4096, 4097, 20000};
    std::mt19937 random(seed);
    std::vector<Piece> live;
    for (size_t round = 0; round < rounds; ++round)
    {
        if (live.empty() || random() % 3 != 0)
        {
            Piece piece{nullptr, sizes[random() % std::size(sizes)], static_cast<unsigned char>(random())};
            piece.memory = static_cast<unsigned char*>(CRecordPool::Allocate(piece.bytes));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(piece.memory) % CRecordPool::c_Alignment, 0u);
            std::memset(piece.memory, piece.mark, piece.bytes);
            live.push_back(piece);
            continue;
        }
        const size_t which = random() % live.size();
        ASSERT_TRUE(Intact(live[which])) << "a piece of " << live[which].bytes << " bytes was overwritten";
        CRecordPool::Free(live[which].memory, live[which].bytes);
        live[which] = live.back();
        live.pop_back();
    }
    for (const Piece& piece : live)
    {
        EXPECT_TRUE(Intact(piece)) << "a piece of " << piece.bytes << " bytes was overwritten";
        CRecordPool::Free(piece.memory, piece.bytes);
    }
}

TEST(RecordPoolTest, PiecesAreAlignedAndApartOnOneThreadAndOnMany)
{
    // 20,000 rounds take more than one block of 2 MB.
    TakeAndGiveBack(1, 20000);
    std::vector<std::thread> threads;
    for (unsigned seed = 2; seed < 6; ++seed)
        threads.emplace_back([seed] { TakeAndGiveBack(seed, 20000); });
    for (std::thread& thread : threads)
        thread.join();
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A size the heap cannot give fails as operator new fails, also one that rounding up to a whole
// line would wrap round to a small one. (A sanitizer reports such a size instead of failing.)
TEST(RecordPoolTest, ASizeNoMemoryHoldsFails)
{
    for (const size_t bytes : {~size_t(0), ~size_t(0) - 10, ~size_t(0) / 2})
        EXPECT_THROW(CRecordPool::Allocate(bytes), std::bad_alloc) << bytes;
}
#endif

// What the store keeps in the pool: objects made with new, and shared ones with their counts.
TEST(RecordPoolTest, PooledObjectsAndSharedOnesLiveThere)
{
    struct alignas(64) Record : CPooledObject
    {
        char text[100];
        std::vector<int, CRecordPoolAllocator<int>> days;
    };
    const size_t before = CRecordPool::BytesInUse();
    std::unique_ptr<Record> record(new Record);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record.get()) % 64, 0u);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Counted in whole lines (a sanitizer build takes every object from the heap).
    EXPECT_EQ(CRecordPool::BytesInUse() - before, (sizeof(Record) + 63) / 64 * 64);
#endif
    for (int day = 0; day < 1000; ++day)
        record->days.push_back(day);
    EXPECT_EQ(record->days[999], 999);
    std::shared_ptr<Record> shared = std::allocate_shared<Record>(CRecordPoolAllocator<Record>());
    std::shared_ptr<Record> copy = shared;
    shared.reset();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.get()) % 64, 0u);
    std::strcpy(copy->text, "still here");
    EXPECT_STREQ(copy->text, "still here");
    copy.reset();
    record.reset();
    EXPECT_EQ(CRecordPool::BytesInUse(), before);
}
}   // namespace
