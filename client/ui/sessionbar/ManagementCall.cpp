#include "ManagementCall.h"

#include "CustomEvent.h"
#include "CxCommunicationSingleton.h"
#include "DebugLog.h"
#include "SoapCallGroup.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace {

// The call's thread has finished its work.
class CallDoneEvent final : public CustomEvent<CallDoneEvent>
{
};

// Ends the local loop when the call's thread reports its end. GUI thread.
class CallWaiter final : public QObject
{
public:
    explicit CallWaiter(QEventLoop& loop)
        : m_loop(loop)
    {
    }
    bool Done() const { return m_done; }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != CallDoneEvent::EventType())
            return;
        m_done = true;
        m_loop.quit();
    }

private:
    QEventLoop& m_loop;
    bool m_done = false;
};

} // namespace

void ManagementCall::RunOnItsThread(int limitSeconds, const std::function<void(CxCommunication&)>& work)
{
    const std::shared_ptr<CxCommunication> gateway = CxCommunicationSingleton::Current();
    SoapCallGroup canceller;
    QEventLoop loop;
    CallWaiter waiter(loop);
    std::exception_ptr failure;
    std::thread call([&] {
        try {
            SoapCallGroup::Scope scope(canceller);
            work(*gateway);
        } catch (...) {
            failure = std::current_exception();
        }
        QCoreApplication::postEvent(&waiter, new CallDoneEvent());
    });

    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&canceller, limitSeconds] {
        CxDebugLog("ManagementCall::Run( ) -- no answer within %d s, the call is ended\n", limitSeconds);
        canceller.Abort();
    });
    limit.start(limitSeconds * 1000);
    loop.exec();
    // The loop also ends when the application quits: the call is ended then.
    if (!waiter.Done())
        canceller.Abort();
    call.join(); // its work is over, or ends at once
    if (failure)
        std::rethrow_exception(failure);
}

void ManagementCall::Pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
