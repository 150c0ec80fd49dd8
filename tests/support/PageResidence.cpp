/*
 * Narrows the range to its whole pages and asks mincore about them.
 */
#include "PageResidence.h"

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace TestSupport {

bool pagesResident(const void* bytes, std::size_t length)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t start = reinterpret_cast<std::size_t>(bytes);
    // With 4096-byte pages, address 5000 and length 10000 give first = 8192 and end = 12288: one
    // whole page.
    const std::size_t first = (start + page - 1) / page * page;
    const std::size_t end = (start + length) / page * page;
    std::vector<unsigned char> pages((end - first) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0)
        return false;
    for (const unsigned char state : pages)
        if (!(state & 1u))
            return false;
    return true;
}

} // namespace TestSupport
