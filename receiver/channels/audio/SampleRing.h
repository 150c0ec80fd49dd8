#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ZyrAudio {

// A lock-free ring of float samples for one writer thread and one reader thread
// (the JACK process callback). It holds at most capacity() samples. The writer
// may empty it while the reader runs: discardQueued() marks everything written
// so far, and the reader skips past the mark at its next read, so the reader
// never sees a half-emptied ring and neither side waits. Storage is twice the
// capacity and more, so that samples written after a discard always find room
// while the reader has not yet skipped the discarded ones.
// Threads: write, discardQueued, writable and queued on the writer's thread;
// read on the reader's; queued from either. Nothing allocates after create.
class SampleRing final
{
public:
    // A ring of capacity samples; null when the storage cannot be had.
    static std::unique_ptr<SampleRing> create(std::size_t capacity);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    std::size_t capacity() const { return m_capacity; }
    // Samples queued and not discarded.
    std::size_t queued() const;
    // Samples write() takes now.
    std::size_t writable() const;
    // Queues count samples; answers how many fit (the first ones).
    std::size_t write(const float* samples, std::size_t count);
    // Marks every sample written so far as dropped.
    void discardQueued();
    // Takes up to count samples into out; answers how many it took.
    std::size_t read(float* out, std::size_t count);

private:
    SampleRing(std::size_t capacity, std::size_t storage, std::unique_ptr<float[]> buffer);

    const std::size_t m_capacity;
    const std::size_t m_mask; // storage size - 1 (a power of two)
    const std::unique_ptr<float[]> m_buffer;
    std::atomic<std::uint64_t> m_written{0};   // total samples written (writer)
    std::atomic<std::uint64_t> m_read{0};      // total samples read or skipped (reader)
    std::atomic<std::uint64_t> m_discardTo{0}; // the reader skips to here (writer)
};

} // namespace ZyrAudio
