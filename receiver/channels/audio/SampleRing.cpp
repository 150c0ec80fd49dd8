/*
 * Passes float samples between two threads through running totals that are masked only to index
 * the storage. The writer publishes samples by advancing m_written and the reader frees their room
 * by advancing m_read, while a discard merely moves a mark that the reader jumps to.
 */
#include "SampleRing.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ZyrAudio {

std::unique_ptr<SampleRing> SampleRing::create(std::size_t capacity)
{
    // The size is the first power of two that holds four times the capacity, so a mask can replace
    // the modulo: 1000 samples give 4096.
    std::size_t storage = 1;
    while (storage < 4 * capacity)
        storage *= 2;
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[storage]);
    if (!buffer)
        return nullptr;
    std::fill(buffer.get(), buffer.get() + storage, 0.0f);
    return std::unique_ptr<SampleRing>(new SampleRing(capacity, storage, std::move(buffer)));
}

SampleRing::SampleRing(std::size_t capacity, std::size_t storage, std::unique_ptr<float[]> buffer)
    : m_capacity(capacity), m_mask(storage - 1), m_buffer(std::move(buffer))
{
}

std::size_t SampleRing::queued() const
{
    const std::uint64_t written = m_written.load(std::memory_order_acquire);
    const std::uint64_t start =
        std::max(m_read.load(std::memory_order_acquire), m_discardTo.load(std::memory_order_acquire));
    // The reader or a discard may have moved past the total loaded first; answering 0 then avoids
    // an unsigned wrap to a huge count.
    return written > start ? static_cast<std::size_t>(written - start) : 0;
}

std::size_t SampleRing::writable() const
{
    const std::uint64_t written = m_written.load(std::memory_order_relaxed);
    const std::uint64_t read = m_read.load(std::memory_order_acquire);
    // What the reader has not yet passed still occupies storage, discarded or not.
    const std::size_t storageFree = (m_mask + 1) - static_cast<std::size_t>(written - read);
    const std::size_t queuedNow = queued();
    const std::size_t logicalFree = queuedNow < m_capacity ? m_capacity - queuedNow : 0;
    // With capacity 1000 and storage 4096, 1000 samples discarded but not yet skipped leave 3096
    // places in storage and 1000 by capacity, so 1000 fit.
    return std::min(storageFree, logicalFree);
}

std::size_t SampleRing::write(const float* samples, std::size_t count)
{
    count = std::min(count, writable());
    const std::uint64_t written = m_written.load(std::memory_order_relaxed);
    const std::size_t at = static_cast<std::size_t>(written) & m_mask;
    // A block that crosses the end is copied in two parts: 200 samples at index 4000 of 4096 go as
    // 96 there and 104 at the start.
    const std::size_t first = std::min(count, (m_mask + 1) - at);
    std::memcpy(m_buffer.get() + at, samples, first * sizeof(float));
    std::memcpy(m_buffer.get(), samples + first, (count - first) * sizeof(float));
    // The release store comes after the copies, so a reader that sees the new total also sees the
    // samples.
    m_written.store(written + count, std::memory_order_release);
    return count;
}

void SampleRing::discardQueued()
{
    m_discardTo.store(m_written.load(std::memory_order_relaxed), std::memory_order_release);
}

std::size_t SampleRing::read(float* out, std::size_t count)
{
    std::uint64_t read = m_read.load(std::memory_order_relaxed);
    // The mark is loaded before m_written: having seen a mark, the reader also sees a total at
    // least as large, so the subtraction below cannot wrap.
    read = std::max(read, m_discardTo.load(std::memory_order_acquire));
    const std::uint64_t written = m_written.load(std::memory_order_acquire);
    count = std::min(count, static_cast<std::size_t>(written - read));
    const std::size_t at = static_cast<std::size_t>(read) & m_mask;
    const std::size_t first = std::min(count, (m_mask + 1) - at);
    std::memcpy(out, m_buffer.get() + at, first * sizeof(float));
    std::memcpy(out + first, m_buffer.get(), (count - first) * sizeof(float));
    // Stored only after copying, since this lets the writer reuse the places; it also records a
    // skip when nothing was read.
    m_read.store(read + count, std::memory_order_release);
    return count;
}

} // namespace ZyrAudio
