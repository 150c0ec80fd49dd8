#pragma once

#include "CustomEvent.h"
#include "CustomEventObject.h"
#include "Error.h"

#include <QObject>

class QWidget;

namespace Receiver {

// One catalogue message on its way to the GUI thread. Qt deletes it after delivery.
class ErrorEvent final : public Utilities::CustomEvent<ErrorEvent>
{
public:
    ErrorEvent(Error::ErrorId id, QWidget* parent) : m_id(id), m_parent(parent) {}

    Error::ErrorId getErrorId() const { return m_id; }
    // Null when no parent was given; not owned.
    QWidget* getParent() const { return m_parent; }

private:
    Error::ErrorId m_id;
    QWidget* m_parent;
};

// Builds and shows catalogue message boxes on the GUI thread. The process-wide
// objects live on the GUI thread; the asynchronous path posts an ErrorEvent to
// one of them, the synchronous path hands one to a waiting SynchronousMessageHandler.
class ErrorHandler final : public QObject
{
public:
    // The process-wide handler of the asynchronous messages, made on first use
    // and moved to the GUI thread. Any thread.
    static ErrorHandler* instance();

    // Builds and shows one box; a modal box runs its own loop until it is closed.
    // GUI thread.
    void displayMessage(Error::ErrorId id, QWidget* parent);
    // Returns once the GUI thread has handled the message. Any thread.
    void displaySyncMessage(Error::ErrorId id, QWidget* parent);
    // Posts the message to this handler and returns. Any thread.
    void displayAsyncMessage(Error::ErrorId id, QWidget* parent);

    // Hands one message to the GUI thread and lets the caller wait for it.
    class SynchronousMessageHandler final : public ZyrUtilities::CustomEventObject
    {
    public:
        SynchronousMessageHandler(Error::ErrorId id, QWidget* parent);

    protected:
        void customEvent_() override;

    private:
        Error::ErrorId m_id;
        QWidget* m_parent;
    };

protected:
    void customEvent(QEvent* event) override;
};

} // namespace Receiver
