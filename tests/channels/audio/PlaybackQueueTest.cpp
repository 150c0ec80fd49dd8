// The player's packet path without JACK: the lock-free sample ring, prefill and
// format-change silence, overruns, the packet limit and the reader's drain.

#include "PlaybackQueue.h"
#include "SampleRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using ZyrAudio::PlaybackQueue;
using ZyrAudio::SampleRing;

// Builds 16-bit samples with the low byte first, two bytes per frame: 16384 is 0x4000 and becomes
// 00 40. The cast to unsigned keeps the shift well defined for negative values too.
std::vector<std::uint8_t> monoPacket(std::size_t frames, std::int16_t value)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto raw = static_cast<std::uint16_t>(value);
        bytes.push_back(static_cast<std::uint8_t>(raw & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(raw >> 8));
    }
    return bytes;
}

// Of 150 samples offered to a ring of 100, the first 100 are kept. Reading 60 leaves 60 to 99
// queued, which is where the wrap-around check picks up.
TEST(SampleRing, holds_its_capacity_and_hands_samples_back_in_order)
{
    auto ring = SampleRing::create(100);
    ASSERT_TRUE(ring);
    std::vector<float> in(150);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(i);
    EXPECT_EQ(100u, ring->write(in.data(), in.size()));
    EXPECT_EQ(0u, ring->writable());
    std::vector<float> out(60);
    EXPECT_EQ(60u, ring->read(out.data(), out.size()));
    EXPECT_EQ(59.0f, out.back());
    EXPECT_EQ(40u, ring->queued());
    // Wraps around its storage many times over.
    float next = 100.0f;
    // The 40 samples still queued come out first, so reading runs 40 behind writing.
    float expected = 60.0f;
    // The ring holds 40 samples between rounds and 77 at most, below its 100, so no write may fall
    // short. The values stay under 2 to the power 24, where a float still holds whole numbers
    // exactly.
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

// A discard must free the space at once, without waiting for a read. The read then asks for 200
// and gets 100, all of them twos, so none of the discarded ones comes back.
TEST(SampleRing, a_discarded_full_ring_takes_new_samples_at_once)
{
    auto ring = SampleRing::create(100);
    std::vector<float> ones(100, 1.0f);
    ring->write(ones.data(), ones.size());
    ring->discardQueued();
    EXPECT_EQ(0u, ring->queued());
    std::vector<float> twos(100, 2.0f);
    EXPECT_EQ(100u, ring->write(twos.data(), twos.size())) << "the reader has not run yet";
    std::vector<float> out(200, 0.0f);
    EXPECT_EQ(100u, ring->read(out.data(), out.size()));
    EXPECT_EQ(2.0f, out.front());
    EXPECT_EQ(2.0f, out[99]);
}

// The writer does not wait for room, so samples are lost to a full ring and to discards. The
// reader can therefore check for rising values but not for consecutive ones. The numbers stay at
// or below 1,000,000, which floats hold exactly, so two neighbours cannot look equal.
TEST(SampleRing, a_reader_on_its_own_thread_sees_every_kept_sample_once_and_in_order)
{
    auto ring = SampleRing::create(257);
    std::atomic<bool> done{false};
    std::atomic<bool> ordered{true};
    std::atomic<std::size_t> seen{0};
    std::thread reader([&] {
        std::vector<float> out(64);
        // Below the first sample, 0, so that one counts as rising too.
        float last = -1.0f;
        // Checks the queue as well as the flag, so that what is still queued when the writer
        // finishes is read before the thread ends.
        while (!done.load() || ring->queued() > 0) {
            const std::size_t n = ring->read(out.data(), out.size());
            for (std::size_t i = 0; i < n; ++i) {
                if (!(out[i] > last))
                    ordered = false;
                last = out[i];
            }
            seen += n;
        }
    });
    float next = 0.0f;
    for (int round = 0; round < 20000; ++round) {
        float chunk[50];
        for (float& v : chunk)
            v = next++;
        ring->write(chunk, 50);
        // Some 200 discards in all, landing at whatever point the reader has then reached.
        if (round % 97 == 0)
            ring->discardQueued();
    }
    // A last sample, once the reader has made room for it: it is kept and read.
    const float last = next;
    while (ring->write(&last, 1) == 0)
        std::this_thread::yield();
    // Set after the last sample is in the ring, so a reader that sees the flag also finds that
    // sample.
    done = true;
    reader.join();
    EXPECT_TRUE(ordered.load()) << "discards never let an older sample through after a newer one";
    EXPECT_GT(seen.load(), 0u);
}

// A queue at 48 kHz mono in and out, its rings made.
struct Queue
{
    PlaybackQueue queue;
    // Uses EXPECT because GoogleTest's ASSERT macros return from the function and cannot stand in
    // a constructor. Equal rates in and out keep frame counts unchanged, so the tests can count
    // exactly.
    Queue()
    {
        EXPECT_TRUE(queue.allocate());
        queue.setFormat(1, 48000, 48000);
    }
};

// The prefill is 1536 samples of silence, three blocks of 512. The 300 frames queued before start
// are gone, and the filler of 9 shows that drain writes its whole output, including the 464
// samples past the end of the queue.
TEST(PlaybackQueue, start_empties_the_rings_and_queues_the_prefill)
{
    Queue q;
    q.queue.queuePacket(monoPacket(300, 1000).data(), 600, 1);
    EXPECT_EQ(300u, q.queue.queued());
    q.queue.start();
    EXPECT_EQ(1536u, q.queue.queued());
    std::vector<float> left(2000, 9.0f), right(2000, 9.0f);
    q.queue.drain(left.data(), right.data(), 2000);
    EXPECT_EQ(std::vector<float>(2000, 0.0f), left);
    EXPECT_EQ(std::vector<float>(2000, 0.0f), right);
}

// Padding comes in blocks of 512 and counts whole blocks queued. With 700 samples there is one
// whole block, so five are added, 2560 samples. With 3071 there are five, so one more follows and
// the queue ends at 3583, not 3072.
TEST(PlaybackQueue, a_format_change_keeps_at_least_six_blocks_queued)
{
    const struct
    {
        std::size_t queued, added;
    } cases[] = {{0, 3072}, {700, 2560}, {3071, 512}, {3072, 0}, {3100, 0}};
    for (const auto& c : cases) {
        Queue q;
        if (c.queued)
            q.queue.queuePacket(monoPacket(c.queued, 5).data(), 2 * c.queued, 1);
        q.queue.padAfterFormatChange();
        EXPECT_EQ(c.queued + c.added, q.queue.queued()) << c.queued;
    }
}

// 16384 of 32768 is 0.5. The 156 samples the queue cannot supply are written as silence and do not
// keep the filler of 9.
TEST(PlaybackQueue, a_short_cycle_plays_what_is_queued_then_silence)
{
    Queue q;
    q.queue.queuePacket(monoPacket(100, 16384).data(), 200, 1);
    std::vector<float> left(256, 9.0f), right(256, 9.0f);
    q.queue.drain(left.data(), right.data(), 256);
    std::vector<float> expected(100, 0.5f);
    expected.resize(256, 0.0f);
    EXPECT_EQ(expected, left);
    EXPECT_EQ(expected, right) << "one channel plays on both sides";
}

// Samples alternate left and right with the low byte first: 00 40 is 16384 or 0.5, and 00 c0 is
// -16384 or -0.5.
TEST(PlaybackQueue, stereo_packets_split_into_left_and_right)
{
    PlaybackQueue queue;
    ASSERT_TRUE(queue.allocate());
    queue.setFormat(2, 48000, 48000);
    const std::vector<std::uint8_t> packet{0x00, 0x40, 0x00, 0xc0, 0x00, 0x20, 0x00, 0xe0}; // 0.5,-0.5,0.25,-0.25
    queue.queuePacket(packet.data(), packet.size(), 2);
    float left[2], right[2];
    queue.drain(left, right, 2);
    EXPECT_EQ(0.5f, left[0]);
    EXPECT_EQ(0.25f, left[1]);
    EXPECT_EQ(-0.5f, right[0]);
    EXPECT_EQ(-0.25f, right[1]);
}

// Room is left for 160 of the 250 frames. The result counts bytes of float samples, four each, not
// bytes of the packet: 250 x 4 = 1000 wanted and 160 x 4 = 640 available.
TEST(PlaybackQueue, an_overrun_queues_what_fits_and_reports_the_rest)
{
    Queue q;
    const std::size_t fill = PlaybackQueue::kRingFrames - 160;
    q.queue.queuePacket(monoPacket(fill, 7).data(), 2 * fill, 1);
    const PlaybackQueue::PacketResult result = q.queue.queuePacket(monoPacket(250, 7).data(), 500, 1);
    EXPECT_EQ(PlaybackQueue::PacketResult::Overrun, result.outcome);
    EXPECT_EQ(1000u, result.wantedBytes);
    EXPECT_EQ(640u, result.spaceBytes);
    EXPECT_EQ(PlaybackQueue::kRingFrames, q.queue.queued());
}

// The limit is 8196 frames, more than the rings hold, so the longest permitted packet may still
// overrun. The first check therefore rules out TooLong and does not ask for a full success.
TEST(PlaybackQueue, packets_longer_than_the_work_buffer_after_resampling_are_refused)
{
    Queue q;
    const PlaybackQueue::PacketResult fits = q.queue.queuePacket(monoPacket(8196, 1).data(), 2 * 8196, 1);
    EXPECT_NE(PlaybackQueue::PacketResult::TooLong, fits.outcome);
    // Brings the queue back to the prefill, so the count below shows that the refused packet added
    // nothing.
    q.queue.start();
    const PlaybackQueue::PacketResult tooLong = q.queue.queuePacket(monoPacket(8197, 1).data(), 2 * 8197, 1);
    EXPECT_EQ(PlaybackQueue::PacketResult::TooLong, tooLong.outcome);
    EXPECT_EQ(1536u, q.queue.queued());

    // 8 kHz to 192 kHz: 342 frames would become 8208; refused before resampling.
    PlaybackQueue fast;
    ASSERT_TRUE(fast.allocate());
    fast.setFormat(1, 8000, 192000);
    EXPECT_EQ(PlaybackQueue::PacketResult::TooLong, fast.queuePacket(monoPacket(342, 1).data(), 684, 1).outcome);
    // 341 frames become 341 x 24 = 8184, just within the limit.
    EXPECT_NE(PlaybackQueue::PacketResult::TooLong, fast.queuePacket(monoPacket(341, 1).data(), 682, 1).outcome);
}

} // namespace
