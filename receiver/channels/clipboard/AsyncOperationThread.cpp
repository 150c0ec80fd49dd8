#include "AsyncOperationThread.h"

#include "Logger.h"
#include "QtString.h"

#include <IceUtil/Exception.h>
#include <IceUtil/Time.h>

#include <exception>

namespace ZyrClipboard {

IAsyncOperation::~IAsyncOperation() = default;

namespace {

const int PassMilliseconds = 100;

} // namespace

AsyncOperationThread::AsyncOperationThread(IClipboard& clipboard)
    : IceUtil::Thread("AsyncOperationThread"), m_clipboard(clipboard)
{
}

AsyncOperationThread::~AsyncOperationThread() = default;

void AsyncOperationThread::schedule(const IAsyncOperationPtr& operation)
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    m_operations.push_back(operation);
    m_monitor.notify();
}

void AsyncOperationThread::stop()
{
    m_stopped = true;
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    m_monitor.notifyAll();
}

void AsyncOperationThread::joinOrDetach()
{
    IceUtil::ThreadControl control = getThreadControl();
    if (control == IceUtil::ThreadControl())
        control.detach();
    else
        control.join();
}

void AsyncOperationThread::detach()
{
    getThreadControl().detach();
}

void AsyncOperationThread::run()
{
    while (!m_stopped) {
        IAsyncOperationPtr operation;
        try {
            operation = next();
        } catch (const IceUtil::Exception& e) {
            ZLOG_ERROR("AsyncOperationThread::run(): " << e);
        }
        if (m_stopped)
            break; // the operation taken goes unrun
        if (operation)
            runOne(operation);
        // May release the last handle of the endpoint, whose destructor then runs
        // here and stops this loop.
        operation.reset();
    }
    std::deque<IAsyncOperationPtr> left;
    {
        IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
        left.swap(m_operations);
    }
    // Outside the lock: an operation may hold the last handle of the endpoint.
    left.clear();
}

IAsyncOperationPtr AsyncOperationThread::next()
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    // Every pass waits for a notification or its 100 ms, also with operations
    // queued: one scheduled while another ran is taken by the next pass.
    m_monitor.timedWait(IceUtil::Time::milliSeconds(PassMilliseconds));
    if (m_operations.empty())
        return nullptr;
    IAsyncOperationPtr operation = m_operations.front();
    m_operations.pop_front();
    return operation;
}

void AsyncOperationThread::runOne(const IAsyncOperationPtr& operation)
{
    try {
        operation->execute();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("AsyncOperationThread::run(): " << e);
    } catch (const std::exception& e) {
        ZLOG_ERROR("AsyncOperationThread::run(): " << ZyrUtilities::utf8(e.what()));
    } catch (...) {
        ZLOG_ERROR("AsyncOperationThread::run(): unknown exception");
    }
}

} // namespace ZyrClipboard
