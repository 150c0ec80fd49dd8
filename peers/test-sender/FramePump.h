#pragma once

#include "CallLog.h"
#include "ReceiverLink.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace TestPeer {

// The sender's own thread: answers each image-update request of the receiver
// with one frame, no faster than the frame rate, and sends a sync pulse every
// pulse interval while a receiver is registered. A failed push (the receiver went
// away) is logged as "Pump.error", forgets the receiver and drops the pending
// requests. Started and stopped by its owner's thread; requestUpdate comes from
// dispatch threads.
class FramePump final
{
public:
    typedef std::function<ImageFrame()> FrameMaker;
    typedef std::function<void()> AfterFrame;

    // fps <= 0 answers at once; pulse <= 0 sends no pulses. afterFrame, when set,
    // runs on the pump's thread after each frame was pushed (its failures count
    // as a failed push).
    FramePump(ReceiverLink& link, CallLog& log, FrameMaker makeFrame, double fps,
              std::chrono::milliseconds pulse, AfterFrame afterFrame = AfterFrame());
    ~FramePump();
    FramePump(const FramePump&) = delete;
    FramePump& operator=(const FramePump&) = delete;

    void start();
    void stop();
    void requestUpdate();
    int pendingRequests() const;

private:
    void run();
    void pushOne();

    ReceiverLink& m_link;
    CallLog& m_log;
    FrameMaker m_makeFrame;
    AfterFrame m_afterFrame;
    std::chrono::microseconds m_frameInterval;
    std::chrono::milliseconds m_pulse;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pending = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace TestPeer
