#pragma once

#include <IceUtil/Mutex.h>

#include <cstdint>

namespace Utilities {

// The traffic and update counters of one session. The byte totals are fed by
// draining the process-wide counters of VRXIceStats: with several sessions, the
// bytes counted since the last drain go to whichever record drains first.
// Any thread; every operation takes the record's mutex for its few instructions.
// Owned by value by the session object that reports it.
class VRXStatistics final
{
public:
    VRXStatistics();

    // Drain: adds what VRXIceStats counted since the last drain to the total.
    // A total that would wrap past 2^64 restarts at the drained amount.
    void setBandwidthReceived();
    void setBandwidthSent();

    std::uint64_t getBandwidthReceived() const;
    std::uint64_t getBandwidthSent() const;

    // One completed frame-buffer update with its copied and modified rectangles.
    void setFramebufferUpdates(int copies, int modifies);
    void setNumFrameBufferBytesUpdated(int bytes);
    void setMouseUpdates();
    void setKeyboardUpdates();

    std::int64_t getNumFramebufferUpdates() const;
    std::int64_t getNumModifyUpdates() const;
    std::int64_t getNumCopyUpdates() const;
    std::int64_t getNumInputUpdates() const;
    std::int64_t getNumFrameBufferBytesUpdated() const;

private:
    static std::uint64_t addTaken(std::uint64_t total, std::int64_t taken);

    std::uint64_t m_bytesReceived = 0;
    std::uint64_t m_bytesSent = 0;
    std::int64_t m_numFramebufferUpdates = 0;
    std::int64_t m_numModifyUpdates = 0;
    std::int64_t m_numCopyUpdates = 0;
    std::int64_t m_numMouseUpdates = 0;
    std::int64_t m_numKeyboardUpdates = 0;
    std::int64_t m_numFrameBufferBytesUpdated = 0;
    mutable IceUtil::Mutex m_mutex;
};

} // namespace Utilities
