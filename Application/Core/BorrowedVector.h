#pragma once

#include <cstddef>
#include <vector>

// Scratch memory of work done again and again (a day query, a task list build): a vector the
// work borrows from a pool of its thread for its own time, so the room of the last time is used
// again and nothing is allocated once the pool has grown. Freeing blocks of that size each time
// makes the C library merge its whole free lists, or hand the memory back to the system and
// take it again page by page on the next time. Work that runs inside other work finds the pool
// empty and grows a vector of its own. The vector comes as the last borrower left it: work that
// reads only what it wrote need not have it cleared (nor filled) first.
template <typename T> class CBorrowedVector
{
public:
    explicit CBorrowedVector(std::vector<T>& pool)
        : m_Pool(pool)
    {
        m_Vector.swap(pool);
    }
    ~CBorrowedVector()
    {
        // A rare large borrower (every task of a big store) leaves its room to the heap.
        const size_t c_KeptBytes = size_t(1) << 20;
        if (m_Vector.capacity() * sizeof(T) <= c_KeptBytes)
            m_Pool.swap(m_Vector);
    }
    CBorrowedVector(const CBorrowedVector&) = delete;
    CBorrowedVector& operator=(const CBorrowedVector&) = delete;

    std::vector<T>& operator*() { return m_Vector; }
    std::vector<T>* operator->() { return &m_Vector; }
    const std::vector<T>& operator*() const { return m_Vector; }
    const std::vector<T>* operator->() const { return &m_Vector; }

private:
    std::vector<T>& m_Pool;
    std::vector<T> m_Vector;
};
