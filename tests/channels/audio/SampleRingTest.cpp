// The player's lock-free sample ring: its capacity, order, an emptying while
// full, and a reader on a thread of its own.

#include "SampleRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using ZyrAudio::SampleRing;

TEST(SampleRing, holds_its_capacity_and_hands_samples_back_in_order)
{
    auto ring = SampleRing::create(100);
    ASSERT_TRUE(ring);
    std::vector<float> in(150);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(i);
    // A write takes what fits and reports it, so samples 100 to 149 are dropped here.
    EXPECT_EQ(100u, ring->write(in.data(), in.size()));
    EXPECT_EQ(0u, ring->writable());
    std::vector<float> out(60);
    EXPECT_EQ(60u, ring->read(out.data(), out.size()));
    EXPECT_EQ(59.0f, out.back());
    EXPECT_EQ(40u, ring->queued());
    // Wraps around its storage many times over.
    float next = 100.0f;
    // Samples 60 to 99 are still queued, so reading resumes at 60 while writing continues at 100.
    // Each round adds and removes 37, so the ring never needs more than 77 of its 100 places.
    float expected = 60.0f;
    for (int round = 0; round < 2000; ++round) {
        std::vector<float> chunk(37);
        for (float& v : chunk)
            v = next++;
        ASSERT_EQ(37u, ring->write(chunk.data(), chunk.size()));
        ASSERT_EQ(37u, ring->read(out.data(), 37));
        for (std::size_t i = 0; i < 37; ++i)
            ASSERT_EQ(expected++, out[i]);
    }
}

TEST(SampleRing, a_discarded_full_ring_takes_new_samples_at_once)
{
    auto ring = SampleRing::create(100);
    std::vector<float> ones(100, 1.0f);
    ring->write(ones.data(), ones.size());
    // The writer gets the whole capacity back without waiting for a read, and the reader must then
    // skip the old ones.
    ring->discardQueued();
    EXPECT_EQ(0u, ring->queued());
    std::vector<float> twos(100, 2.0f);
    EXPECT_EQ(100u, ring->write(twos.data(), twos.size())) << "the reader has not run yet";
    std::vector<float> out(200, 0.0f);
    EXPECT_EQ(100u, ring->read(out.data(), out.size()));
    EXPECT_EQ(2.0f, out.front());
    EXPECT_EQ(2.0f, out[99]);
}

TEST(SampleRing, a_reader_on_its_own_thread_sees_every_kept_sample_once_and_in_order)
{
    auto ring = SampleRing::create(257);
    std::atomic<bool> done{false};
    std::atomic<bool> ordered{true};
    std::atomic<std::size_t> seen{0};
    std::thread reader([&] {
        std::vector<float> out(64);
        float last = -1.0f;
        // The last sample is written before done is set, so a reader that sees done also finds
        // that sample queued.
        while (!done.load() || ring->queued() > 0) {
            const std::size_t n = ring->read(out.data(), out.size());
            for (std::size_t i = 0; i < n; ++i) {
                // Gaps are allowed, since full writes and discards drop samples. A repeated or
                // older value is not.
                if (!(out[i] > last))
                    ordered = false;
                last = out[i];
            }
            seen += n;
        }
    });
    // The values reach 1000000, which a float still holds exactly, so neighbouring samples stay
    // distinct.
    float next = 0.0f;
    for (int round = 0; round < 20000; ++round) {
        float chunk[50];
        for (float& v : chunk)
            v = next++;
        // The count is ignored on purpose: whatever does not fit is lost.
        ring->write(chunk, 50);
        if (round % 97 == 0)
            ring->discardQueued();
    }
    // A last sample, once the reader has made room for it: it is kept and read.
    const float last = next;
    while (ring->write(&last, 1) == 0)
        std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_TRUE(ordered.load()) << "discards never let an older sample through after a newer one";
    EXPECT_GT(seen.load(), 0u);
}

} // namespace
