/*
 * Keeps a session's byte totals and update counts behind one mutex. The two setBandwidth calls
 * move what VRXIceStats has counted into the totals, so the byte getters show the state at the
 * last drain, not the present traffic. The other setters add to their counters directly.
 */
#include "VRXStatistics.h"

#include "VRXIceStats.h"

#include <algorithm>

namespace Utilities {

using Lock = IceUtil::Mutex::Lock;

VRXStatistics::VRXStatistics() = default;

std::uint64_t VRXStatistics::addTaken(std::uint64_t total, std::int64_t taken)
{
    const std::uint64_t amount = static_cast<std::uint64_t>(taken); // widened with its sign
    // Unsigned addition wraps: a total of 2^64 - 10 with 25 taken gives 15, less than 25, so the
    // result is 25.
    return std::max(total + amount, amount);
}

void VRXStatistics::setBandwidthReceived()
{
    Lock lock(m_mutex);
    // The take runs under the lock, so a reader cannot see the bytes gone from the shared counter
    // but missing here.
    m_bytesReceived = addTaken(m_bytesReceived, VRXIceStats::takeBytesReceived());
}

void VRXStatistics::setBandwidthSent()
{
    Lock lock(m_mutex);
    m_bytesSent = addTaken(m_bytesSent, VRXIceStats::takeBytesSent());
}

std::uint64_t VRXStatistics::getBandwidthReceived() const
{
    Lock lock(m_mutex);
    return m_bytesReceived;
}

std::uint64_t VRXStatistics::getBandwidthSent() const
{
    Lock lock(m_mutex);
    return m_bytesSent;
}

void VRXStatistics::setFramebufferUpdates(int copies, int modifies)
{
    Lock lock(m_mutex);
    m_numCopyUpdates += copies;
    m_numModifyUpdates += modifies;
    m_numFramebufferUpdates += 1;
}

void VRXStatistics::setNumFrameBufferBytesUpdated(int bytes)
{
    Lock lock(m_mutex);
    m_numFrameBufferBytesUpdated += bytes;
}

void VRXStatistics::setMouseUpdates()
{
    Lock lock(m_mutex);
    m_numMouseUpdates += 1;
}

void VRXStatistics::setKeyboardUpdates()
{
    Lock lock(m_mutex);
    m_numKeyboardUpdates += 1;
}

std::int64_t VRXStatistics::getNumFramebufferUpdates() const
{
    Lock lock(m_mutex);
    return m_numFramebufferUpdates;
}

std::int64_t VRXStatistics::getNumModifyUpdates() const
{
    Lock lock(m_mutex);
    return m_numModifyUpdates;
}

std::int64_t VRXStatistics::getNumCopyUpdates() const
{
    Lock lock(m_mutex);
    return m_numCopyUpdates;
}

std::int64_t VRXStatistics::getNumInputUpdates() const
{
    Lock lock(m_mutex);
    // Input is summed on reading; one lock covers both counts.
    return m_numMouseUpdates + m_numKeyboardUpdates;
}

std::int64_t VRXStatistics::getNumFrameBufferBytesUpdated() const
{
    Lock lock(m_mutex);
    return m_numFrameBufferBytesUpdated;
}

} // namespace Utilities
