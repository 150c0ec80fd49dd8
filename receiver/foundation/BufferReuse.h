#pragma once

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

} // namespace ZyrUtilities
