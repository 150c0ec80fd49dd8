#pragma once

#include <QObject>

#include <vector>

class QSocketNotifier;
class SignalObserver;

// Turns one operating-system signal into calls of its observers on the GUI
// thread, once per delivered signal. The handler only writes a byte into a
// pipe (async-signal-safe); once the monitor is attached to the event loop a
// notifier reads the pipe and posts a SignalEvent to the monitor, whose
// customEvent calls every observer in registration order. Signals that arrive
// before AttachToEventLoop wait in the pipe. The handler stays installed for
// the life of the process; a monitor that goes closes its pipe only once no
// handler is about to write to it. Observers are not owned. GUI thread only,
// apart from the handler.
class SignalMonitor final : public QObject
{
public:
    explicit SignalMonitor(int signalNumber);
    ~SignalMonitor() override;

    // Starts reading the pipe; call once the Qt application exists.
    void AttachToEventLoop();
    void AddObserver(SignalObserver* observer);
    void RemoveObserver(SignalObserver* observer);

protected:
    void customEvent(QEvent* event) override;

private:
    void readPipe();

    int m_signal;
    std::vector<SignalObserver*> m_observers;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};
