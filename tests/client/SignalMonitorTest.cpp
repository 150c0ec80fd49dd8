/*
 * Checks that a raised SIGUSR2 reaches the observers through the Qt event loop, even when raised
 * before the monitor is attached, and that a removed observer hears nothing more.
 */
#include "SignalMonitor.h"
#include "SignalObserver.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class CountingObserver final : public SignalObserver
{
public:
    void OnSignal() override { ++calls; }
    int calls = 0;
};

TEST(SignalMonitor, each_signal_reaches_every_observer_on_the_event_loop)
{
    SignalMonitor monitor(SIGUSR2);
    CountingObserver a, b;
    monitor.AddObserver(&a);
    monitor.AddObserver(&b);
    raise(SIGUSR2); // before the monitor reads its pipe: kept, not lost
    monitor.AttachToEventLoop();
    raise(SIGUSR2);
    // Ends once both signals have arrived, or after 100 passes, so that a lost signal fails the
    // expectations instead of hanging the test.
    for (int i = 0; i < 100 && a.calls < 2; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 2);

    monitor.RemoveObserver(&a);
    monitor.RemoveObserver(&a); // not registered any more: nothing happens
    raise(SIGUSR2);
    for (int i = 0; i < 100 && b.calls < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 3);
}

} // namespace
