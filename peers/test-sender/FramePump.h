#pragma once

#include "CallLog.h"
#include "ReceiverLink.h"

#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace TestPeer {

// The sender's own thread: answers each image-update request of the receiver
// with one frame, no faster than the frame rate, and sends a sync pulse every
// pulse interval while a receiver is registered. Frames, pulses and whatever
// afterFrame sends go out through one CallWindow: the next frame's calls leave
// while the receiver still works on the last frame, at most
// ReceiverLink::kCallsInFlight calls unanswered; the window is emptied whenever
// nothing is due. A failed call (the receiver went away) is logged as
// "Pump.error", forgets the receiver and drops the pending requests. Started
// and stopped by its owner's thread; requestUpdate comes from dispatch threads.
class FramePump final
{
public:
    typedef std::function<ImageFrame()> FrameMaker;
    typedef std::function<void(CallWindow&)> AfterFrame;

    // fps <= 0 answers at once; pulse <= 0 sends no pulses. afterFrame, when set,
    // runs on the pump's thread after each frame was sent, with the pump's window
    // for its own calls (its failures count as a failed push).
    FramePump(ReceiverLink& link, CallLog& log, FrameMaker makeFrame, double fps,
              std::chrono::milliseconds pulse, AfterFrame afterFrame = AfterFrame());
    ~FramePump();
    FramePump(const FramePump&) = delete;
    FramePump& operator=(const FramePump&) = delete;

    // Before start: the pump's thread first makes this much of its heap ready
    // (prefaultHeap), so that the first frames' messages cost no page faults.
    void setHeapAhead(std::size_t bytes);
    void start();
    void stop();
    void requestUpdate();
    int pendingRequests() const;

private:
    void run();
    // Sends what is due through the window; empties it when nothing is.
    void send(bool frameDue, bool pulseDue);

    ReceiverLink& m_link;
    CallLog& m_log;
    FrameMaker m_makeFrame;
    AfterFrame m_afterFrame;
    std::chrono::microseconds m_frameInterval;
    std::chrono::milliseconds m_pulse;
    std::size_t m_heapAhead = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pending = 0;
    bool m_stop = false;
    CallWindow m_window{ReceiverLink::kCallsInFlight}; // the pump's thread only
    std::thread m_thread;
};

} // namespace TestPeer
