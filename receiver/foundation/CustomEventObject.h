#pragma once

#include <QObject>

#include <atomic>

namespace ZyrUtilities {

// Work that a worker thread hands to the GUI thread and waits for.
// Use once: build with inputs, CustomEventInvoker::invoke(obj, new SomeEvent),
// wait(), read the outputs, destroy. Never from a thread the GUI thread waits for.
class CustomEventObject : public QObject
{
public:
    CustomEventObject() = default;

    // Blocks the caller until the GUI thread has run customEvent_(), polling every 80 ms.
    virtual void wait();
    bool isHandled() const { return m_handled.load(std::memory_order_acquire); }

protected:
    // Runs customEvent_() whatever the event's type; an exception it throws is
    // dropped so the waiter is released: outputs must tell success themselves.
    void customEvent(QEvent* event) override;
    // The work, on the GUI thread.
    virtual void customEvent_() = 0;

private:
    std::atomic<bool> m_handled{false};
};

} // namespace ZyrUtilities
