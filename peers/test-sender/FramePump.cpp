/*
 * Runs the thread that turns update requests into pushed frames. Under m_mutex, run() works out
 * whether a frame or a pulse is due, then unlocks and lets send() make the calls, so
 * requestUpdate() can be called while a push blocks. Failures from send() end up in run(), which
 * forgets the receiver and carries on. The call window is touched by the pump's thread alone and
 * needs no lock.
 */
#include "FramePump.h"

#include "BufferReuse.h"

#include <Ice/LocalException.h>

#include <exception>

namespace TestPeer {

// The interval is cut to whole microseconds: 30 fps gives 33333. Zero or negative fps gives 0,
// which makes a frame due as soon as one is requested.
FramePump::FramePump(ReceiverLink& link, CallLog& log, FrameMaker makeFrame, double fps,
                     std::chrono::milliseconds pulse, AfterFrame afterFrame)
    : m_link(link), m_log(log), m_makeFrame(std::move(makeFrame)), m_afterFrame(std::move(afterFrame)),
      m_frameInterval(fps > 0 ? static_cast<long long>(1000000.0 / fps) : 0), m_pulse(pulse)
{
}

FramePump::~FramePump()
{
    stop();
}

void FramePump::setHeapAhead(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_heapAhead = bytes;
}

void FramePump::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second start while the thread exists does nothing; after stop() has joined it, a new one
    // can be started.
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void FramePump::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    // Joined without the lock, because run() needs m_mutex to see m_stop and leave its loop.
    if (m_thread.joinable())
        m_thread.join();
}

void FramePump::requestUpdate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pending;
    m_wake.notify_all();
}

int FramePump::pendingRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending;
}

void FramePump::run()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const std::size_t heap = m_heapAhead;
        lock.unlock();
        if (heap > 0)
            ZyrUtilities::prefaultHeap(heap);
    }
    typedef std::chrono::steady_clock Clock;
    Clock::time_point nextFrame = Clock::now();
    Clock::time_point nextPulse = Clock::now() + m_pulse;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        const Clock::time_point now = Clock::now();
        const bool frameDue = m_pending > 0 && now >= nextFrame && m_link.hasReceiver();
        const bool pulseDue = m_pulse.count() > 0 && now >= nextPulse;
        // Calls still out keep the loop from sleeping: it goes on to send() with nothing due,
        // which empties the window.
        if (!frameDue && !pulseDue && m_window.empty()) {
            Clock::time_point wake = now + std::chrono::milliseconds(200);
            if (m_pending > 0 && nextFrame < wake)
                wake = nextFrame;
            // The earliest time wins: with no request pending and a pulse 50 ms away, the 200 ms
            // wait shrinks to 50.
            if (m_pulse.count() > 0 && nextPulse < wake)
                wake = nextPulse;
            m_wake.wait_until(lock, wake);
            continue;
        }
        // Counted from now rather than from the missed time, so a late pump does not send a burst
        // to catch up.
        if (frameDue)
            nextFrame = now + m_frameInterval;
        if (pulseDue)
            nextPulse = now + m_pulse;
        lock.unlock();
        try {
            send(frameDue, pulseDue);
            lock.lock();
            // Counted down after the send, so pendingRequests() includes the request being
            // answered.
            if (frameDue && m_pending > 0)
                --m_pending;
        } catch (const std::exception& e) {
            // The thread never lets a failure escape: the receiver is gone or broken.
            m_log.add("Pump.error", e.what());
            m_link.clear();
            lock.lock();
            m_pending = 0;
        }
    }
    lock.unlock();
    try {
        m_window.finish();
    } catch (const std::exception&) {
        // Stopping: the receiver's answers no longer matter.
    }
}

void FramePump::send(bool frameDue, bool pulseDue)
{
    try {
        if (pulseDue && m_link.hasReceiver())
            m_link.sendSync(m_window);
        if (frameDue) {
            m_link.sendFrame(*m_makeFrame(), m_window);
            if (m_afterFrame)
                m_afterFrame(m_window);
        }
        if (!frameDue && !pulseDue)
            m_window.finish();
    } catch (...) {
        // The calls still out are answered (or fail) before the next start.
        try {
            m_window.finish();
        } catch (...) {
        }
        // The inner handler has ended, so this rethrows the original failure, not one raised by
        // finish().
        throw;
    }
    // A failure met while adding calls is only kept in the window. Finishing now raises it in this
    // round, where run() can drop the receiver.
    if (m_window.failed())
        m_window.finish();
}

} // namespace TestPeer
