#pragma once

#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>
#include <IceUtil/Thread.h>
#include <IceUtil/Time.h>

#include <atomic>

namespace Utilities {

// A thread that calls sync() of its subclass once per period until stop(); the
// receiver session sends its pulse from it. The period is at most 1000 ms. Kept
// alive by Ice handles while it runs; the session starts it and detaches it.
// sync() runs on this thread with the monitor held; stop() from any thread.
class SyncPulseThread : public IceUtil::Thread
{
public:
    // Period in milliseconds; values above 1000 are cut to 1000.
    explicit SyncPulseThread(int intervalMs);
    ~SyncPulseThread() override;

    // Marks the thread alive, then starts it with the default stack size.
    IceUtil::ThreadControl start();
    bool isAlive() const { return m_isAlive; }
    // Wakes the thread and makes it end after one more sync(); does not wait.
    virtual void stop();
    // The period in milliseconds.
    int interval() const { return static_cast<int>(m_interval.toMilliSeconds()); }

    void run() override;

protected:
    // The work of one period.
    virtual void sync() = 0;

private:
    IceUtil::Monitor<IceUtil::Mutex> m_monitor;
    IceUtil::Time m_interval;
    std::atomic<bool> m_isStopped{false};
    std::atomic<bool> m_isAlive{false};
};

} // namespace Utilities
