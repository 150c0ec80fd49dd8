/*
 * Tests MorvikCustomEventQueue as an event filter in front of a target object, using events posted
 * through Qt. What the queue takes reaches a recording dispatcher one step at a time; what it lets
 * through reaches the target, which notes it. Each test hangs a function on the dispatcher that
 * posts more events while a step is still running, then turns the event loop and compares both
 * records. A last test checks the numbers of the event types.
 */
#include "ClientEvents.h"
#include "DebugLog.h"
#include "MorvikCustomEventQueue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Records each step; a step may post more events and run a nested event loop,
// as a modal dialog does.
class RecordingDispatcher final : public IQueuedEventDispatcher
{
public:
    // The depth stays raised while the nested loop runs, so a second dispatch arriving before this
    // one returns would push maxDepth to 2.
    void DispatchQueuedEvent(QEvent* event) override
    {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        handled.push_back(static_cast<int>(event->type()));
        if (auto* error = dynamic_cast<ErrorEvent*>(event))
            messages.push_back(error->message);
        if (duringStep) {
            // Taken out and cleared before it runs, so that a later or nested dispatch does not
            // run it again. The explicit nullptr is needed because a moved-from std::function may
            // still hold something.
            auto step = std::move(duringStep);
            duringStep = nullptr;
            step();
            QCoreApplication::processEvents();
        }
        --depth;
    }
    std::vector<int> handled;
    std::vector<std::string> messages;
    std::function<void()> duringStep;
    int depth = 0;
    int maxDepth = 0;
};

class ModalQueueTest : public ::testing::Test
{
protected:
    // Runs once all members exist. The filter sees each event before Target::event does.
    ModalQueueTest() { target.installEventFilter(&queue); }
    // Qt takes ownership of a posted event and deletes it, so callers must pass one made with new.
    void post(QEvent* event) { QCoreApplication::postEvent(&target, event); }

    // Counts the events that pass the filter.
    class Target : public QObject
    {
    public:
        bool event(QEvent* e) override
        {
            // Qt sends objects events of its own; those lie below QEvent::User and would spoil the
            // comparisons.
            if (e->type() >= QEvent::User)
                passed.push_back(static_cast<int>(e->type()));
            return QObject::event(e);
        }
        std::vector<int> passed;
    };

    // The order matters: the queue is given the dispatcher's address, and destruction runs
    // backwards, so the target goes first, then its filter, then the dispatcher.
    RecordingDispatcher dispatcher;
    MorvikCustomEventQueue queue{&dispatcher, "MorvikApplication"};
    Target target;
};

// While "first" runs, the nested loop brings "second" and the box to the queue. "second" is
// dropped, the box waits until the step returns, so two events are handled and maxDepth stays 1.
TEST_F(ModalQueueTest, one_step_at_a_time_and_a_waiting_type_is_not_queued_twice)
{
    dispatcher.duringStep = [this] {
        post(new ErrorEvent("second")); // dropped: an ErrorEvent is still running
        post(new ShowMessageBoxEvent("box"));
    };
    post(new ErrorEvent("first"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(dispatcher.handled, (std::vector<int>{ErrorEvent::EventType(), ShowMessageBoxEvent::EventType()}));
    EXPECT_EQ(dispatcher.messages, std::vector<std::string>{"first"});
    EXPECT_EQ(dispatcher.maxDepth, 1);
    EXPECT_TRUE(queue.empty());
    // The dropped event must not fall through to the target either.
    EXPECT_TRUE(target.passed.empty());
}

// Unlike an ErrorEvent, a second HideStatusDialogEvent is kept while one waits, which gives three
// handled events. The CancelEvent goes past the queue to the target.
TEST_F(ModalQueueTest, every_hide_status_dialog_runs_and_other_events_pass)
{
    dispatcher.duringStep = [this] {
        post(new HideStatusDialogEvent());
        post(new HideStatusDialogEvent());
        post(new CancelEvent());
    };
    post(new ShowStatusDialogEvent());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(dispatcher.handled,
              (std::vector<int>{ShowStatusDialogEvent::EventType(), HideStatusDialogEvent::EventType(),
                                HideStatusDialogEvent::EventType()}));
    EXPECT_EQ(target.passed, std::vector<int>{CancelEvent::EventType()});
}

TEST_F(ModalQueueTest, retired_during_a_step_drops_what_waits_and_lets_later_events_pass)
{
    dispatcher.duringStep = [this] {
        post(new ShowMessageBoxEvent("waiting"));
        post(new HideStatusDialogEvent());
        QCoreApplication::processEvents(); // both wait behind the running step
        // Called from inside the running step: the two waiting events go, while "running" itself
        // still finishes. "after" is posted later and so reaches the target.
        queue.Retire();
        post(new ErrorEvent("after"));
    };
    SetDebugValue(DebugToStdout);
    testing::internal::CaptureStdout();
    post(new ErrorEvent("running"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Reset before the first check, so that a failing one cannot leave debug output on for later
    // tests.
    SetDebugValue(0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("MorvikCustomEventQueue::Retire() -- 2 waiting events of MorvikApplication dropped\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(dispatcher.messages, std::vector<std::string>{"running"}) << "nothing runs after the step";
    EXPECT_EQ(dispatcher.handled.size(), 1u);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(target.passed, std::vector<int>{ErrorEvent::EventType()}) << "a retired queue takes nothing";
}

TEST(ClientEventTypes, every_class_has_its_own_number_from_1000)
{
    // Kept by hand: a new event class is checked only once it is added here.
    const std::vector<int> types = {
        CancelEvent::EventType(),          MessageEvent::EventType(),
        ErrorEvent::EventType(),           ShowMessageBoxEvent::EventType(),
        AssignmentFailedEvent::EventType(), ShowDisclaimerEvent::EventType(),
        ShowMainFormEvent::EventType(),    HideMainFormEvent::EventType(),
        ShowStatusDialogEvent::EventType(), HideStatusDialogEvent::EventType(),
        GetCredentialsEvent::EventType(),  ConnectionStatusEvent::EventType(),
        ShowConnectionStatusDialogEvent::EventType(), UiVisibleEvent::EventType(),
        ConnectionEndedEvent::EventType(), SignalEvent::EventType(),
        InvokeCustomEvents::EventType(),   ConnectTerminatedEvent::EventType(),
        ConnectErrorEvent::EventType(),    PrintEvent::EventType()};
    // A set drops duplicates, so two classes sharing a number would make it smaller than the list.
    EXPECT_EQ(std::set<int>(types.begin(), types.end()).size(), types.size());
    // 1000 is QEvent::User, the first number Qt leaves to applications.
    for (int t : types)
        EXPECT_GE(t, 1000);
}

} // namespace
