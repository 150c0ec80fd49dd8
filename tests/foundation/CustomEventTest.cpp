/*
 * Checks that work handed over as a custom event runs on the GUI thread, whichever thread asks for
 * it. On the GUI thread, invoke runs the handler before it returns; from a worker it posts the
 * event, and the handler runs once the GUI thread processes events. CustomEventObject adds wait,
 * which holds the worker until the work is done or has thrown. The tests run on the GUI thread
 * themselves, so they must pump events while a worker waits.
 */
#include "CustomEvent.h"
#include "CustomEventInvoker.h"
#include "CustomEventObject.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace ZyrUtilities;

namespace {

// The thread of the application, the GUI thread (the test's main thread).
bool onTheGuiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Each class passes itself as the template argument, which is what gives it an event number of its
// own.
class PingEvent : public Utilities::CustomEvent<PingEvent>
{
};
class PongEvent : public Utilities::CustomEvent<PongEvent>
{
};

// Records on which thread it handled which event.
class Recorder : public QObject
{
public:
    std::atomic<int> handled{0};
    std::atomic<bool> onGuiThread{false};

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() == PingEvent::getEventID()) {
            onGuiThread = onTheGuiThread();
            ++handled;
        }
    }
};

class Doubler : public CustomEventObject
{
public:
    int input = 0;
    int output = 0;
    bool ranOnGuiThread = false;
    bool shouldThrow = false;

protected:
    void customEvent_() override
    {
        ranOnGuiThread = onTheGuiThread();
        if (shouldThrow)
            throw std::runtime_error("work failed");
        output = input * 2;
    }
};

// Runs the GUI thread's event loop until done() or the time runs out.
template <class Done>
bool pumpUntil(Done done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Waits at most 10 ms at a time, so the condition and the deadline are looked at again even
    // when no event arrives.
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so a condition met just as the time ran out still counts.
    return done();
}

} // namespace

TEST(CustomEvent, classes_get_distinct_fixed_numbers_from_qevent_user)
{
    const int ping = PingEvent::getEventID();
    const int pong = PongEvent::getEventID();
    EXPECT_NE(ping, pong);
    EXPECT_GE(ping, QEvent::User);
    EXPECT_GE(pong, QEvent::User);
    EXPECT_EQ(PingEvent::getEventID(), ping);
    EXPECT_EQ(PingEvent().type(), ping);
}

TEST(CustomEventInvoker, on_gui_thread_runs_handler_before_returning)
{
    Recorder target;
    CustomEventInvoker::invoke(&target, new PingEvent);
    EXPECT_EQ(target.handled, 1);
    EXPECT_TRUE(target.onGuiThread);
}

TEST(CustomEventInvoker, from_worker_thread_posts_and_handler_runs_on_gui_thread)
{
    Recorder target;
    std::thread worker([&] { CustomEventInvoker::invoke(&target, new PingEvent); });
    worker.join();
    // The worker has ended, yet nothing was handled: the event sits in the queue until this thread
    // pumps it.
    EXPECT_EQ(target.handled, 0);
    ASSERT_TRUE(pumpUntil([&] { return target.handled == 1; }));
    EXPECT_TRUE(target.onGuiThread);
}

TEST(CustomEventObject, worker_waits_until_gui_thread_has_done_the_work)
{
    std::atomic<bool> finished{false};
    int result = 0;
    bool onGui = false;
    std::thread worker([&] {
        // Lives on the worker's stack, so wait must not return while the GUI thread still uses it.
        Doubler work;
        work.input = 21;
        CustomEventInvoker::invoke(&work, new PingEvent);
        work.wait();
        result = work.output;
        onGui = work.ranOnGuiThread;
        finished = true;
    });
    // Pumping comes before join; joining first would block the very thread that has to do the
    // work, and neither would go on.
    ASSERT_TRUE(pumpUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(onGui);
}

TEST(CustomEventObject, throwing_work_still_releases_the_waiter)
{
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        Doubler work;
        work.shouldThrow = true;
        CustomEventInvoker::invoke(&work, new PingEvent);
        work.wait();
        finished = true;
    });
    // If the exception left the worker waiting, finished would stay false and this would fail
    // after five seconds.
    ASSERT_TRUE(pumpUntil([&] { return finished.load(); }));
    worker.join();
}

TEST(CustomEventObject, on_gui_thread_work_is_done_inside_invoke_and_wait_is_immediate)
{
    Doubler work;
    work.input = 5;
    // A different event class from the tests above: the work runs for it just the same.
    CustomEventInvoker::invoke(&work, new PongEvent);
    // Done before invoke returns: wait has nothing to wait for (on this thread,
    // with no event loop running, it would otherwise never return).
    EXPECT_EQ(work.output, 10);
    work.wait();
}
