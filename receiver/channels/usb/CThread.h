#pragma once

#include <pthread.h>

// One joinable POSIX thread that runs the object's run(). The owner starts it,
// asks its body to stop by the derived class's own halt flag, waits for it
// (wait, exactly once after a successful start) and only then deletes the
// object: the destructor neither stops nor joins the thread.
// An exception that leaves run() ends the thread, unreported.
// Threads: start, wait and running from the owner's thread.
class CThread
{
public:
    CThread();
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts the thread; throws ZyrUtilities::SysException
    // "CThread::start: pthread_create failed" with the creation's error number.
    virtual int start();
    // Joins the thread; returns the join's result.
    virtual int wait();
    // True once the thread has been started, also after it ended.
    virtual bool running() const { return m_started; }
    // Runs thread's run(), then throws CThreadExitException with a null value.
    virtual void DoRun(CThread* thread);

protected:
    virtual void run() = 0;

private:
    static void* RunThread(void* self);

    pthread_t m_thread{};
    bool m_started = false;
    pthread_attr_t m_attr;
    CThread* m_self;
};
