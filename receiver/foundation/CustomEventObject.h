#pragma once

#include <QObject>
#include <QThread>

#include <atomic>

namespace ZyrUtilities {

// Work that a worker thread hands to the GUI thread and waits for.
// Use once: build with inputs, CustomEventInvoker::invoke(obj, new SomeEvent),
// wait(), read the outputs, destroy. Never from a thread the GUI thread waits for.
class CustomEventObject : public QObject
{
public:
    CustomEventObject() = default;

protected:
    // Runs customEvent_() whatever the event's type; an exception it throws is
    // dropped so the waiter is released: outputs must tell success themselves.
    void customEvent(QEvent* event) override;
    // The work, on the GUI thread.
    virtual void customEvent_() = 0;

public:
    // Blocks the caller until the GUI thread has run customEvent_(), polling
    // every 80 ms (the flag is tested before the first sleep).
    virtual void wait();

private:
    // Gives the waiting thread Qt's thread sleep; never started.
    class Sleep final : public QThread
    {
    public:
        using QThread::msleep;

    protected:
        void run() override {}
    };

    // Set by the GUI thread once customEvent_() has run (release); the waiter
    // reads the outputs only after it has seen it (acquire).
    std::atomic<bool> m_handled{false};
    Sleep m_sleep;
};

} // namespace ZyrUtilities
