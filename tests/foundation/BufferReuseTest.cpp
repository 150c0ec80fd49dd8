// A thread's heap made ready ahead: the memory it hands out next is in place
// already, so that the first large messages cost no page faults.

#include "BufferReuse.h"
#include "PageResidence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr std::size_t kMiB = 1024u * 1024u;

// Allocates as a message buffer would, on the calling thread: whether it came in place.
bool nextBlockResident(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    const bool inPlace = block && TestSupport::pagesResident(block, bytes);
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
