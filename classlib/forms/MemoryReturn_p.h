// Internal: memory given back to the system. Not part of the class library's interface.
#pragma once

// Gives the memory that the heap holds free back to the system when there is
// much of it, as after a click with long values. glibc keeps what a program
// frees for its next allocations, and would keep the copies of such a click
// resident for good; after a click of everyday size it keeps them, so that
// the next click finds its memory at hand.
void ReturnFreeMemory();
