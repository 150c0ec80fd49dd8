#pragma once

class QEvent;

// The receiver of the modal event queue's steps: the application, which opens
// the dialog an event asks for and returns when that step is over (a modal
// dialog runs a nested event loop meanwhile). It does not free the event.
// GUI thread.
class IQueuedEventDispatcher
{
public:
    virtual ~IQueuedEventDispatcher() = default;
    virtual void DispatchQueuedEvent(QEvent* event) = 0;
};
