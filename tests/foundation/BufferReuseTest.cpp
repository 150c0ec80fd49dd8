// A thread's heap made ready ahead: the memory it hands out next is in place
// already, so that the first large messages cost no page faults.

#include "BufferReuse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMiB = 1024u * 1024u;

// Whether every whole page of [block, block + bytes) is in memory.
bool resident(const void* block, std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t start = reinterpret_cast<std::size_t>(block);
    const std::size_t first = (start + page - 1) / page * page;
    const std::size_t end = (start + bytes) / page * page;
    std::vector<unsigned char> pages((end - first) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0)
        return false;
    for (const unsigned char state : pages)
        if (!(state & 1u))
            return false;
    return true;
}

// Allocates as a message buffer would, on the calling thread: whether it came in place.
bool nextBlockResident(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    const bool inPlace = block && resident(block, bytes);
    std::free(block);
    return inPlace;
}

TEST(BufferReuse, a_heap_made_ready_hands_out_memory_already_in_memory)
{
    ZyrUtilities::keepFreedLargeBuffers();
    bool inPlace = false;
    std::thread([&inPlace] {
        ZyrUtilities::prefaultHeap(16 * kMiB);
        inPlace = nextBlockResident(8 * kMiB);
    }).join();
    EXPECT_TRUE(inPlace);
}

TEST(BufferReuse, a_heap_made_ready_ahead_is_in_memory_once_its_helper_is_done)
{
    ZyrUtilities::keepFreedLargeBuffers();
    bool inPlace = false;
    std::thread([&inPlace] {
        ZyrUtilities::prefaultHeapAhead(16 * kMiB);
        // The helper's end is not observable: wait for its effect.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(inPlace = nextBlockResident(8 * kMiB)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }).join();
    EXPECT_TRUE(inPlace);
}

} // namespace
