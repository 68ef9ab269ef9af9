// Internal: memory reused while the program works, given back to the system
// once it is left alone. Not part of the class library's interface.
#pragma once

// Has glibc keep what the program frees for its next allocations, blocks of
// up to 64 MiB among them (the copies of a click with values of some
// megabytes): they come from the heap and go back to it, instead of being
// mapped afresh for each and unmapped when freed, and the top of the heap
// stays. A click with long values that follows another then finds its memory
// at hand, instead of having the kernel fault it in page by page again.
// Larger blocks are still mapped for themselves and given back when freed:
// kept in the heap, the copies of a click of 100 MiB leave holes that the
// next of them does not fit, and its peak grows by half.
// Called once, before Qt starts.
void KeepFreedMemoryForReuse();

// Gives the memory that the heap holds free back to the system once the
// program has been left alone for a second: called after each handler and
// each input event, it starts or pushes back that second. Clicks and
// keystrokes one after another keep their memory; when the user stops, what
// a click with long values freed goes back, not between two such clicks.
void ReturnFreeMemoryWhenIdle();
