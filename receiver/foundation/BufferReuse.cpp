#include "BufferReuse.h"

#include <malloc.h>

namespace ZyrUtilities {

void keepFreedLargeBuffers()
{
    // Blocks up to 32 MiB (the C library's largest setting) come from its
    // heaps, not from a mapping of their own that goes back when freed; and a
    // heap keeps up to 256 MiB of free memory at its top.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

} // namespace ZyrUtilities
