#include "Application/Core/RecordPool.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>

// The Linux value, for C library headers that do not name it yet.
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool c_UseHeap = true;
#else
const bool c_UseHeap = false;
#endif
const size_t c_BlockBytes = size_t(2) << 20;   // a huge page
const size_t c_LargestObject = 4096;
// The blocks made in small pages; every later one is a huge page from its first use. A store
// of ten thousand items takes three.
const size_t c_SmallPageBlocks = 6;

struct Pool
{
    std::mutex guard;   // records are made on the sources' threads, freed on any
    char* block = nullptr;   // the block objects are cut from now
    bool hugeFromStart = false;   // it was made a huge page at once
    size_t blocks = 0;            // the blocks made so far
    char* next = nullptr;
    char* end = nullptr;
    size_t inUse = 0;
    void* freed[c_LargestObject / CRecordPool::c_Alignment + 1] = {};   // a list per size
};

// Never destroyed: records may be freed while the program's statics are.
Pool& ThePool()
{
    static Pool* pool = new Pool;
    return *pool;
}

// A block of c_BlockBytes at an address it is aligned to, so that it can be one huge page.
// The first blocks are small pages until they are full, of which only those in use are
// resident (a store of a few thousand items ends in a block it uses part of); a store that
// has filled those is a big one, and a block it takes after them is asked to be a huge page
// from its first use, which the system then fills once, without the small pages' faults and
// without copying them into a huge page when the block is full.
char* NewBlock(bool huge)
{
    void* area = mmap(nullptr, 2 * c_BlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + c_BlockBytes - 1) & ~(c_BlockBytes - 1);
    if (aligned > start)
        munmap(area, aligned - start);
    const uintptr_t areaEnd = start + 2 * c_BlockBytes;
    if (areaEnd > aligned + c_BlockBytes)
        munmap(reinterpret_cast<void*>(aligned + c_BlockBytes), areaEnd - aligned - c_BlockBytes);
    // Where the system gives huge pages to all memory, not to a small-page block yet.
    (void)madvise(reinterpret_cast<void*>(aligned), c_BlockBytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    return reinterpret_cast<char*>(aligned);
}

// A full block is made one huge page: at once where the system can (Linux 6.1 and later, the
// objects copied), else by the system's own collapsing in the background. Only a wish: without
// huge pages the block stays small pages and works as well.
void OnHugePage(char* block)
{
    if (madvise(block, c_BlockBytes, MADV_HUGEPAGE) == 0)
        (void)madvise(block, c_BlockBytes, MADV_COLLAPSE);
}

// Where a piece of this size comes from, and so where it goes back to: Allocate and Free must
// answer alike.
bool FromHeap(size_t bytes)
{
    return c_UseHeap || bytes > c_LargestObject;
}

size_t Rounded(size_t bytes)
{
    return ((bytes ? bytes : 1) + CRecordPool::c_Alignment - 1) & ~(CRecordPool::c_Alignment - 1);
}
}   // namespace

void* CRecordPool::Allocate(size_t bytes)
{
    // Decided on the size asked for, before it is rounded, which would wrap round a size near
    // the largest (as the C++ library's aligned new itself rounds without a check).
    if (bytes > static_cast<size_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        throw std::bad_alloc();
    if (FromHeap(bytes))
        return ::operator new(bytes, std::align_val_t(c_Alignment));
    const size_t rounded = Rounded(bytes);
    Pool& pool = ThePool();
    char* full = nullptr;
    void* memory = nullptr;
    {
        std::lock_guard<std::mutex> lock(pool.guard);
        void*& freed = pool.freed[rounded / c_Alignment];
        if (freed)
        {
            memory = freed;
            freed = *static_cast<void**>(memory);
            // A freed object has mostly left the cache by the time it is asked for again: its
            // link is read before anything else can go on, then the caller fills it. The next
            // one of this size (the next item's, as a source readies its items) is fetched now,
            // while the caller fills this one, so that neither waits for it.
            if (freed)
            {
                for (size_t line = 0; line < rounded; line += c_Alignment)
                    __builtin_prefetch(static_cast<char*>(freed) + line, 1);
            }
            pool.inUse += rounded;
            return memory;
        }
        if (static_cast<size_t>(pool.end - pool.next) < rounded)
        {
            // The rest of the former block (less than the largest object) stays unused.
            const bool huge = pool.blocks >= c_SmallPageBlocks;
            char* block = NewBlock(huge);
            if (!block)
                throw std::bad_alloc();
            ++pool.blocks;
            full = pool.hugeFromStart ? nullptr : pool.block;
            pool.block = block;
            pool.hugeFromStart = huge;
            pool.next = block;
            pool.end = block + c_BlockBytes;
        }
        memory = pool.next;
        pool.next += rounded;
        pool.inUse += rounded;
    }
    // Outside the lock: the other threads go on making and reading objects meanwhile.
    if (full)
        OnHugePage(full);
    return memory;
}

void CRecordPool::Free(void* memory, size_t bytes) noexcept
{
    if (!memory)
        return;
    if (FromHeap(bytes))
    {
        ::operator delete(memory, std::align_val_t(c_Alignment));
        return;
    }
    const size_t rounded = Rounded(bytes);
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.guard);
    pool.inUse -= rounded;
    void*& freed = pool.freed[rounded / c_Alignment];
    *static_cast<void**>(memory) = freed;
    freed = memory;
}

size_t CRecordPool::BytesInUse()
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.guard);
    return pool.inUse;
}

size_t CRecordPool::BlocksMade()
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.guard);
    return pool.blocks;
}
