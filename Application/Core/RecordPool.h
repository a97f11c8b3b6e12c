#pragma once
// Memory for the store's records and the data made for them (what a day query and a task list
// read of every item), in blocks of 2 MB that ask the system for a transparent huge page each
// once they are full (the block in use is small pages, resident as far as it is used).
//
// A big store's records lie all over the heap, among the iCalendar data, at most a few in a
// page of 4 KB: a month view or a task list then spends much of its time walking page tables
// (in a virtual machine, nested walks), and more so the bigger the store. Kept together on
// huge pages they take one page walk per 2 MB. Where the system gives no huge pages (or none
// to memory that asks, "never") the blocks are ordinary memory and work as well.
//
// Sizes are rounded up to whole cache lines (64 bytes); what is given back is kept for the
// next object of its size, and the blocks stay with the program. Objects over 4 KB, and every
// object in a sanitizer build (so that it checks them), come from the heap instead.
#include <cstddef>

class CRecordPool
{
public:
    static constexpr size_t c_Alignment = 64;

    // Memory for bytes, aligned to c_Alignment; throws std::bad_alloc as operator new does.
    static void* Allocate(size_t bytes);
    // Gives back memory Allocate gave for the same number of bytes; null does nothing.
    static void Free(void* memory, size_t bytes) noexcept;
    // The bytes (rounded up) of the objects the blocks hold now; those from the heap are the
    // heap's to count.
    static size_t BytesInUse();
    // The blocks the pool has cut so far. The first six are small pages, of which only those in
    // use are resident; later ones are huge pages from their first use.
    static size_t BlocksMade();
};

// The allocator of std::allocate_shared for an object in the pool (one allocation holds the
// object and its reference counts).
template <class T>
struct CRecordPoolAllocator
{
    using value_type = T;
    CRecordPoolAllocator() = default;
    template <class U>
    CRecordPoolAllocator(const CRecordPoolAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count)
    {
        static_assert(alignof(T) <= CRecordPool::c_Alignment, "the pool aligns to a cache line");
        return static_cast<T*>(CRecordPool::Allocate(count * sizeof(T)));
    }
    void deallocate(T* memory, size_t count) noexcept { CRecordPool::Free(memory, count * sizeof(T)); }
    template <class U>
    bool operator==(const CRecordPoolAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const CRecordPoolAllocator<U>&) const noexcept
    {
        return false;
    }
};

// A base of a type whose objects made with new live in the pool.
struct CPooledObject
{
    static void* operator new(size_t bytes) { return CRecordPool::Allocate(bytes); }
    static void operator delete(void* memory, size_t bytes) noexcept { CRecordPool::Free(memory, bytes); }
};
