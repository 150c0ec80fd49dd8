/*
 * Runs a derived object's run() on a joinable POSIX thread. The new thread enters at RunThread,
 * which calls DoRun; DoRun turns a normal return of run() into a CThreadExitException, whose value
 * RunThread makes the thread's result. wait joins the thread and discards that result.
 */
#include "CThread.h"

#include "CThreadExitException.h"
#include "SysException.h"

#include <cxxabi.h>


void CThreadExitException::DoThreadExit(CThread*) const
{
    pthread_exit(m_exitValue);
}

CThread::CThread() : m_self(this)
{
    pthread_attr_init(&m_attr);
    pthread_attr_setdetachstate(&m_attr, PTHREAD_CREATE_JOINABLE);
}

CThread::~CThread()
{
    m_self = nullptr;
    pthread_attr_destroy(&m_attr);
}

int CThread::start()
{
    const int result = pthread_create(&m_thread, &m_attr, &CThread::RunThread, m_self);
    // pthread_create returns its error number and does not set errno, so the exception carries
    // result.
    if (result != 0)
        throw ZyrUtilities::SysException("CThread::start: pthread_create failed", result);
    m_started = true;
    return 0;
}

int CThread::wait()
{
    return pthread_join(m_thread, nullptr);
}

void CThread::DoRun(CThread* thread)
{
    thread->run();
    throw CThreadExitException(nullptr);
}

void* CThread::RunThread(void* self)
{
    auto* thread = static_cast<CThread*>(self);
    try {
        thread->DoRun(thread);
    } catch (const CThreadExitException& exit) {
        return exit.exitValue();
    } catch (abi::__forced_unwind&) {
        // Must be rethrown ahead of catch (...): glibc aborts the process when a forced unwind is
        // swallowed.
        throw; // pthread_exit unwinding the thread
    } catch (...) {
        // Ends the thread with a null exit value, unreported.
    }
    return nullptr;
}
