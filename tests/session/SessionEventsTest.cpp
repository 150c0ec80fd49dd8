// Connect-state events handed from a worker to the GUI thread, and the signals
// they become there.

#include "SessionFixture.h"

#include "ConnectEvents.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using SessionTest::LinkedSession;

// Records callback signals with the thread they came on.
struct Recorder
{
    std::vector<std::string> calls;
    // Runs parallel to calls: entry i tells whether calls[i] was made on the GUI thread. note()
    // must therefore append to both.
    std::vector<bool> onMainThread;
    void note(const std::string& call)
    {
        calls.push_back(call);
        // The application object's thread stands for the GUI thread, so a QCoreApplication must
        // exist before anything is recorded.
        onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    }
    void dns() { note("callback dns"); }
    void notAuthorized() { note("callback notAuthorized"); }
    // The reason is recorded as its number, which is why the test expects "4" in the text.
    void disconnected(EmbeddedDisconnectReason reason) { note("callback disconnected " + std::to_string(reason)); }
};

// Posts event from a worker and runs the GUI loop until the worker returns.
void handOff(LinkedSession& session, QEvent* event)
{
    // Must be called on the GUI thread. The worker's post waits until its event has been handled
    // there, so joining at once would block both threads. The flag lets this thread keep handling
    // events until the post has returned. The event is not deleted here; it is handed on to
    // postCustomEvent.
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        session.postCustomEvent(event, nullptr);
        returned = true;
    });
    // Each pass handles pending events for at most about 10 ms and then looks at the flag again.
    while (!returned)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
}

TEST(SessionEvents, failure_events_become_qt_then_callback_signals_on_the_gui_thread)
{
    LinkedSession session;
    Recorder recorder;
    // Connected without a context object, the lambda runs on whichever thread emits the signal, so
    // the recorder sees the emitting thread itself.
    QObject::connect(&session, &Receiver::IReceiverSession::signalDnsLookupFailed,
                     [&](Receiver::IReceiverSession&) { recorder.note("qt dns"); });
    QObject::connect(&session, &Receiver::IReceiverSession::signalAuthenticationCancelled,
                     [&](Receiver::IReceiverSession&) { recorder.note("qt cancelled"); });
    QObject::connect(&session, &Receiver::IReceiverSession::signalDisconnected,
                     [&](Receiver::IReceiverSession&) { recorder.note("qt disconnected"); });
    // These slots write to the same recorder as the Qt lambdas, which makes the order between the
    // two kinds of signal visible.
    ZyrUtils::CSlot<Recorder> dns(&recorder, &Recorder::dns);
    ZyrUtils::CSlot<Recorder> notAuthorized(&recorder, &Recorder::notAuthorized);
    ZyrUtils::CSlot<Recorder, EmbeddedDisconnectReason> disconnected(&recorder, &Recorder::disconnected);
    ZyrUtils::Connect(session.m_dnsLookupFailedSignal, dns);
    ZyrUtils::Connect(session.m_notAuthorizedSignal, notAuthorized);
    ZyrUtils::Connect(session.m_disconnectedSignal, disconnected);

    handOff(session, new Receiver::ConnectFailureDnsLookupEvent);
    handOff(session, new Receiver::AuthenticationCancelledEvent);
    handOff(session, new Receiver::DisconnectEvent);
    // An event the session does not know still ends the wait.
    handOff(session, new QEvent(static_cast<QEvent::Type>(QEvent::MaxUser - 1)));

    // Each of the three known events gives a Qt entry followed by a callback entry, and the
    // unknown one adds nothing, hence six. A cancelled authentication reaches callback listeners
    // as notAuthorized.
    EXPECT_EQ((std::vector<std::string>{"qt dns", "callback dns", "qt cancelled", "callback notAuthorized",
                                        "qt disconnected", "callback disconnected 4"}),
              recorder.calls);
    EXPECT_EQ(std::vector<bool>(6, true), recorder.onMainThread);
}

TEST(SessionEvents, phase_slots_report_authenticating_and_authorizing_by_qt_signal_only)
{
    LinkedSession session;
    std::vector<std::string> seen;
    QObject::connect(&session, &Receiver::IReceiverSession::signalAuthenticating,
                     [&](Receiver::IReceiverSession&) { seen.push_back("qt authenticating"); });
    QObject::connect(&session, &Receiver::IReceiverSession::signalAuthorizing,
                     [&](Receiver::IReceiverSession&) { seen.push_back("qt authorizing"); });
    struct Phases
    {
        // A pointer to the test's vector, because a local struct cannot use the enclosing
        // function's variables. Callbacks and Qt lambdas thus share one ordered list.
        std::vector<std::string>* seen;
        void authenticated() { seen->push_back("callback authenticated"); }
        void authorized() { seen->push_back("callback authorized"); }
    } phases{&seen};
    ZyrUtils::CSlot<Phases> authenticated(&phases, &Phases::authenticated);
    ZyrUtils::CSlot<Phases> authorized(&phases, &Phases::authorized);
    ZyrUtils::Connect(session.m_authenticatedSignal, authenticated);
    ZyrUtils::Connect(session.m_authorizedSignal, authorized);
    // The slots are called directly on the test's thread, so no event loop has to run before the
    // result is checked.
    session.slotStatusAuthenticating();
    session.slotStatusAuthenticated();
    session.slotStatusAuthorizing();
    session.slotStatusAuthorized();
    // Four calls leave four entries: the two phases in progress show up only through Qt, and no
    // callback is recorded for them.
    EXPECT_EQ((std::vector<std::string>{"qt authenticating", "callback authenticated", "qt authorizing",
                                        "callback authorized"}),
              seen);
}

} // namespace
