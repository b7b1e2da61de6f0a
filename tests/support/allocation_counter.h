// Counts C++ allocations while switched on, for the tests that a frame allocates nothing. Linking
// allocation_counter.cpp replaces the program's operator new and delete (every plain form, so
// allocation and release always meet in malloc and free).
#pragma once

namespace qrx::test {

// Resets the count to 0 and starts counting.
void BeginCountingAllocations();
// Stops counting and returns how many allocations were made since the start.
long EndCountingAllocations();

}  // namespace qrx::test
