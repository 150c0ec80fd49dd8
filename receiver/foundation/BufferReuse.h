#pragma once

#include <cstddef>

namespace ZyrUtilities {

// Tells the C library to keep freed large blocks for the next allocation
// instead of handing them back to the system. Ice makes a fresh buffer for
// every message it sends or receives (an image band is half a megabyte, a
// frame some eight), and memory that comes fresh from the system costs a page
// fault and a zeroed page for every 4 KB of it when first written: more than
// the copy that fills it. With the blocks kept, a message's buffer is one the
// last message freed. Memory use stays at its peak instead of shrinking
// between frames. Call once, early in main, before other threads start.
void keepFreedLargeBuffers();

// Gives the calling thread's heap `bytes` of memory whose pages are present,
// free for its next allocations, so that the first large messages it reads or
// writes (a first frame's bands) cost no page faults. Each thread allocates
// from a heap of its own, and keepFreedLargeBuffers keeps the memory there
// once freed. Returns when done.
void prefaultHeap(std::size_t bytes);

// Makes the whole pages of [block, block + bytes) present without writing
// them: one system call instead of a page fault for every 4 KB at first use
// (on a virtual machine a fault costs several times the call's share). The
// contents stay as they are, so the memory may be in use or free. A system
// without MADV_POPULATE_WRITE refuses it, and the pages then come at first use.
void makePresent(void* block, std::size_t bytes);

} // namespace ZyrUtilities
