// Heap use of the PNG test program, counted by its own operator new and delete.
#pragma once

#include <cstddef>

// Every operator new in the program is counted by the bytes it asked for, so a peak says what
// the code under watch held at once, not what the C library rounded it up to.
void startHeapWatch();            // the peak restarts from what is held now
size_t heapPeakSinceWatchBytes(); // the most held at once since then, above what was held then
