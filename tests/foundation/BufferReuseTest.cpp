// A thread's heap made ready ahead: the memory it hands out next is in place
// already, so that the first large messages cost no page faults.

#include "AddressSanitizer.h"
#include "BufferReuse.h"
#include "PageResidence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/mman.h>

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

// What the heap preparation rests on, whatever the allocator: memory fresh from
// the system is brought in without a write, and what it held stays.
TEST(BufferReuse, made_present_memory_is_in_memory_and_keeps_its_contents)
{
    const std::size_t bytes = 8 * kMiB;
    void* const map =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    unsigned char* const block = static_cast<unsigned char*>(map);
    if (madvise(block, 4096, MADV_POPULATE_WRITE) != 0) {
        munmap(map, bytes);
        GTEST_SKIP() << "this kernel cannot make pages present without a write";
    }
    std::memset(block + 4096 * 3, 0x5a, 100);
    ASSERT_FALSE(TestSupport::pagesResident(block + 4096, bytes - 4096));
    ZyrUtilities::makePresent(block, bytes);
    EXPECT_TRUE(TestSupport::pagesResident(block, bytes));
    EXPECT_EQ(block[4096 * 3 + 99], 0x5a);
    EXPECT_EQ(block[bytes - 1], 0);
    munmap(map, bytes);
}

TEST(BufferReuse, a_heap_made_ready_hands_out_memory_already_in_memory)
{
    if (TestSupport::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's allocator quarantines freed blocks: no heap to prepare";
    ZyrUtilities::keepFreedLargeBuffers();
    bool inPlace = false;
    std::thread([&inPlace] {
        ZyrUtilities::prefaultHeap(16 * kMiB);
        inPlace = nextBlockResident(8 * kMiB);
    }).join();
    EXPECT_TRUE(inPlace);
}

} // namespace
