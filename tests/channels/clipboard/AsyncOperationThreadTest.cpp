// The operation thread of a clipboard endpoint: order, follow-ups, failures,
// stopping with work queued, and an endpoint whose last handle goes on its own
// thread, from the operation that runs or from one never run.
#include "AsyncOperationThread.h"
#include "LogCapture.h"
#include "NullCpb.h"
#include "PumpUntil.h"
#include "RecordingClipboard.h"

#include <IceUtil/Exception.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using ZyrClipboard::AsyncOperationThread;
using ZyrClipboard::AsyncOperationThreadPtr;
using ZyrClipboard::IAsyncOperation;
using ClipboardTest::pumpUntil;

// Runs a function; counts how many of its kind are alive.
class Step final : public IAsyncOperation
{
public:
    explicit Step(std::function<void()> work) : m_work(std::move(work)) { ++alive; }
    ~Step() override { --alive; }
    void execute() override { m_work(); }
    static std::atomic<int> alive;

private:
    std::function<void()> m_work;
};
std::atomic<int> Step::alive{0};

class OperationThread : public ::testing::Test
{
protected:
    OperationThread() : thread(new AsyncOperationThread(*endpoint)) { thread->start(); }
    ~OperationThread() override { finish(); }

    void finish()
    {
        if (finished)
            return;
        finished = true;
        thread->stop();
        thread->joinOrDetach();
    }

    void schedule(std::function<void()> work) { thread->schedule(std::make_shared<Step>(std::move(work))); }
    void note(int value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(value);
    }
    std::vector<int> ran()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return order;
    }

    const ZyrClipboard::IClipboardPtr endpoint = new ZyrClipboard::NullCpb();
    AsyncOperationThreadPtr thread;
    bool finished = false;
    std::mutex mutex;
    std::vector<int> order;
};

TEST_F(OperationThread, runs_operations_one_at_a_time_in_the_order_scheduled)
{
    std::vector<int> expected;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 20; ++i) {
        expected.push_back(i);
        schedule([this, i, &running, &overlapped] {
            if (++running > 1)
                overlapped = true;
            note(i);
            --running;
        });
    }
    ASSERT_TRUE(pumpUntil([&] { return ran().size() == 20; }));
    EXPECT_EQ(ran(), expected);
    EXPECT_FALSE(overlapped);
    // The thread keeps its endpoint without a handle of its own: the endpoint's
    // last handle is its owner's, whose release ends the thread.
    EXPECT_EQ(endpoint->__getRef(), 1);
}

TEST_F(OperationThread, an_operation_may_schedule_a_follow_up_on_its_own_thread)
{
    schedule([this] {
        schedule([this] { note(2); });
        note(1);
    });
    ASSERT_TRUE(pumpUntil([&] { return ran().size() == 2; }));
    EXPECT_EQ(ran(), (std::vector<int>{1, 2}));
}

TEST_F(OperationThread, a_failing_operation_is_logged_and_the_next_one_still_runs)
{
    TestSupport::LogCapture log(4);
    schedule([] { throw IceUtil::NullHandleException(__FILE__, __LINE__); });
    schedule([] { throw std::runtime_error("not an Ice failure"); });
    schedule([this] { note(3); });
    ASSERT_TRUE(pumpUntil([&] { return !ran().empty(); }));
    EXPECT_TRUE(log.contains("ERROR - AsyncOperationThread::run(): "));
    EXPECT_TRUE(log.contains("IceUtil::NullHandleException"));
    EXPECT_TRUE(log.contains("not an Ice failure"));
}

TEST_F(OperationThread, stopping_runs_nothing_more_and_releases_what_was_queued)
{
    std::mutex gate;
    std::unique_lock<std::mutex> held(gate);
    std::atomic<bool> started{false};
    schedule([&] {
        started = true;
        std::lock_guard<std::mutex> wait(gate);
    });
    ASSERT_TRUE(pumpUntil([&] { return started.load(); }));
    for (int i = 0; i < 5; ++i)
        schedule([this, i] { note(i); });
    thread->stop();
    held.unlock();
    finish();
    EXPECT_TRUE(ran().empty());
    EXPECT_EQ(Step::alive, 0);
}

// An endpoint that owns an operation thread and ends it in its destructor, as
// the real endpoints do.
class ThreadedEndpoint final : public ClipboardTest::RecordingClipboard
{
public:
    explicit ThreadedEndpoint(std::atomic<bool>& gone)
        : RecordingClipboard("threaded"), m_gone(gone), m_thread(new AsyncOperationThread(*this))
    {
        m_thread->start();
    }
    ~ThreadedEndpoint() override
    {
        m_thread->stop();
        m_thread->joinOrDetach();
        m_gone = true;
    }
    AsyncOperationThread& thread() { return *m_thread; }

private:
    std::atomic<bool>& m_gone;
    AsyncOperationThreadPtr m_thread;
};

// Where the endpoint's last handle is when the test lets go of its own: with
// the operation that runs, or with one still queued when the thread stops,
// which is then never run. Either way the endpoint goes, on its own thread,
// without waiting for that thread.
class OperationThreadOwner : public ::testing::TestWithParam<bool>
{
};

TEST_P(OperationThreadOwner, whose_last_handle_goes_on_its_own_thread_ends_without_waiting_for_itself)
{
    const bool queuedWhenStopped = GetParam();
    std::atomic<bool> gone{false};
    std::mutex gate;
    std::unique_lock<std::mutex> held(gate);
    std::atomic<bool> started{false};
    ZyrClipboard::IClipboardPtr endpoint = new ThreadedEndpoint(gone);
    auto* owner = static_cast<ThreadedEndpoint*>(endpoint.get());
    const ZyrClipboard::IClipboardPtr none;
    // The running operation waits until the test has let go of its own handle.
    owner->thread().schedule(
        std::make_shared<Step>([keep = queuedWhenStopped ? none : endpoint, &gate, &started] {
            started = true;
            std::lock_guard<std::mutex> wait(gate);
        }));
    owner->thread().schedule(std::make_shared<Step>([keep = queuedWhenStopped ? endpoint : none] {}));
    if (queuedWhenStopped) {
        ASSERT_TRUE(pumpUntil([&] { return started.load(); }));
        owner->thread().stop();
    }
    endpoint = nullptr;
    held.unlock();
    EXPECT_TRUE(pumpUntil([&] { return gone.load(); }));
}

INSTANTIATE_TEST_SUITE_P(LastHandle, OperationThreadOwner, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("queued_when_the_thread_stops")
                                               : std::string("with_the_operation_that_runs");
                         });

} // namespace
