#pragma once
// Gives the C library's free memory back to the system at the moments when a large piece of
// work has just ended and left it free: the allocator keeps the free room of its heaps for
// later requests, and after a large block was freed it stops returning the top of the main
// heap on its own.

class CHeapTrim
{
public:
    // Returns the free pages of every heap of the process to the system now. Costs about a
    // millisecond; call it once a piece of work is over, not on a timer.
    static void GiveBack();
    // How many times GiveBack ran in this process.
    static unsigned GivenBack();
};
