#include "BufferReuse.h"

#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ZyrUtilities {

void makePresent(void* block, std::size_t bytes)
{
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t size = page > 0 ? static_cast<std::size_t>(page) : 4096u;
    const std::size_t start = reinterpret_cast<std::size_t>(block);
    const std::size_t first = (start + size - 1) / size * size;
    const std::size_t end = (start + bytes) / size * size;
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

void keepFreedLargeBuffers()
{
    // Blocks up to 32 MiB (the C library's largest setting) come from its
    // heaps, not from a mapping of their own that goes back when freed; and a
    // heap keeps up to 256 MiB of free memory at its top.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

void prefaultHeap(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    if (!block)
        return;
    makePresent(block, bytes);
    std::free(block);
}

} // namespace ZyrUtilities
