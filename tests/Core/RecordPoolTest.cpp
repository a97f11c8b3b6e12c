#include <fcntl.h>
#include <unistd.h>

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

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// How many of the pages from memory on for bytes are in memory (/proc/self/pagemap: bit 63 of
// each page's entry), -1 when that cannot be read.
int ResidentPages(const void* memory, size_t bytes)
{
    const long page = sysconf(_SC_PAGESIZE);
    const int file = open("/proc/self/pagemap", O_RDONLY);
    if (file < 0)
        return -1;
    std::vector<uint64_t> entries(bytes / page);
    const off_t at = static_cast<off_t>(reinterpret_cast<uintptr_t>(memory) / page * sizeof(uint64_t));
    const ssize_t read = pread(file, entries.data(), entries.size() * sizeof(uint64_t), at);
    close(file);
    if (read != static_cast<ssize_t>(entries.size() * sizeof(uint64_t)))
        return -1;
    int resident = 0;
    for (const uint64_t entry : entries)
        resident += static_cast<int>(entry >> 63);
    return resident;
}

// A store of a few thousand items ends in a block it uses only part of: the block in use holds
// the pages of its objects, not the whole 2 MB a huge page would take.
TEST(RecordPoolTest, TheBlockInUseHoldsOnlyThePagesItsObjectsTake)
{
    const size_t block = size_t(2) << 20;
    // A size no other test gives back, so that every piece is new: pieces until one begins a
    // block of its own.
    const size_t bytes = 3000;
    // Only a store's first six blocks are small pages: after tests that took five or more in
    // this process (the whole program run at once), the block this one reaches may be a huge
    // page by design.
    if (CRecordPool::BlocksMade() >= 5)
        GTEST_SKIP() << "the pool's small-page blocks are used up in this process";
    void* first = nullptr;
    for (size_t i = 0; i < block / bytes + 2 && !first; ++i)
    {
        void* memory = CRecordPool::Allocate(bytes);
        if (reinterpret_cast<uintptr_t>(memory) % block == 0)
            first = memory;
    }
    ASSERT_NE(first, nullptr);
    // About 100 KB of them in the new block, each written.
    std::memset(first, 1, bytes);
    for (int i = 0; i < 32; ++i)
        std::memset(CRecordPool::Allocate(bytes), 1, bytes);
    const int resident = ResidentPages(first, block);
    ASSERT_GE(resident, 0) << "/proc/self/pagemap cannot be read";
    EXPECT_LE(resident, 40) << "of the block's 512 pages";
    // The pieces are not given back, so that a repeat of the test finds none of this size to
    // take again and cuts new ones.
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
