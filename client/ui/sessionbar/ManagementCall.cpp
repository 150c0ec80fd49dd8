#include "ManagementCall.h"

#include "CxCommunicationSingleton.h"
#include "DebugLog.h"
#include "SoapCallGroup.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <thread>

using ostrel_dovra_clientlib::CxCommunication;
using ostrel_dovra_clientlib::CxCommunicationSingleton;

namespace {

// Ends the local loop when the call's thread reports its end: the thread
// queues Finish on the GUI thread (a queued call, which is dropped with the
// waiter should the waiter go first). GUI thread.
class CallWaiter final : public QObject
{
public:
    explicit CallWaiter(QEventLoop& loop)
        : m_loop(loop)
    {
    }
    bool Done() const { return m_done; }
    void Finish()
    {
        m_done = true;
        m_loop.quit();
    }

private:
    QEventLoop& m_loop;
    bool m_done = false;
};

// The call's thread, ended and joined on every path out of Run.
class JoinedCall final
{
public:
    JoinedCall(SoapCallGroup& canceller, std::function<void()> body)
        : m_canceller(canceller), m_thread(std::move(body))
    {}
    ~JoinedCall() { EndAndJoin(); }
    JoinedCall(const JoinedCall&) = delete;
    JoinedCall& operator=(const JoinedCall&) = delete;

    // Ends the call unless it has ended (done), then waits for its thread.
    void EndAndJoin(bool done = false)
    {
        if (!m_thread.joinable())
            return;
        if (!done)
            m_canceller.Abort();
        m_thread.join(); // its work is over, or ends at once
    }

private:
    SoapCallGroup& m_canceller;
    std::thread m_thread;
};

} // namespace

int ManagementCall::TimerInterval(std::chrono::milliseconds limit)
{
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, INT_MAX));
}

bool ManagementCall::RunOnItsThread(std::chrono::seconds limit,
                                    const std::function<void(CxCommunication&)>& work)
{
    const std::shared_ptr<CxCommunication> gateway = CxCommunicationSingleton::Current();
    SoapCallGroup canceller;
    QEventLoop loop;
    CallWaiter waiter(loop);
    std::exception_ptr failure;
    JoinedCall call(canceller, [&] {
        try {
            SoapCallGroup::Scope scope(canceller);
            work(*gateway);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&waiter, [&waiter] { waiter.Finish(); }, Qt::QueuedConnection);
    });

    QTimer timer;
    timer.setSingleShot(true);
    const long long limitSeconds = limit.count();
    QObject::connect(&timer, &QTimer::timeout, [&canceller, limitSeconds] {
        CxDebugLog("ManagementCall::Run( ) -- no answer within %lld s, the call is ended\n",
                   limitSeconds);
        canceller.Abort();
    });
    timer.start(TimerInterval(limit));
    // Ends when the call's thread reports its end, or when the application
    // leaves its event loops (the client's end): the call is ended then.
    loop.exec();
    const bool done = waiter.Done();
    call.EndAndJoin(done);
    if (failure)
        std::rethrow_exception(failure);
    return done;
}

bool ManagementCall::Pause(int milliseconds)
{
    QEventLoop loop;
    bool passed = false;
    QTimer::singleShot(milliseconds, &loop, [&] {
        passed = true;
        loop.quit();
    });
    loop.exec();
    return passed;
}
