#pragma once

#include "IQueuedEventDispatcher.h"

#include <QMutex>
#include <QObject>

#include <list>
#include <memory>
#include <string>

// Lets one modal step run at a time. Installed as the application's event
// filter, it takes copies of the eight modal event classes (error, message box,
// failed assignment, disclaimer, show/hide main form, show/hide status dialog)
// out of normal delivery, drops a second event of a type that is already
// waiting or running (except HideStatusDialogEvent, every one of which runs),
// and hands them one by one, in arrival order, to the dispatcher. Everything
// runs on the GUI thread, also inside the nested loops of modal dialogs; the
// mutex guarding the list is never held while a step runs. The queue owns the
// events in its list; the dispatcher is not owned.
class MorvikCustomEventQueue final : public QObject
{
public:
    MorvikCustomEventQueue(IQueuedEventDispatcher* owner, const std::string& name);
    ~MorvikCustomEventQueue() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Appends event (taking ownership) or drops it as a duplicate.
    void push_back(QEvent* event, const std::string& name);
    // Works through the list; returns at once when already running.
    void invoke_next();
    bool empty();
    // Takes the queue out of service: the events still waiting are dropped,
    // a step that is running finishes, no further one starts, and the filter
    // lets every event pass. For an owner that goes while a step of the queue
    // may still be on the stack.
    void Retire();

private:
    // The number of entries in the list, counted under the mutex.
    int entryCount();

    IQueuedEventDispatcher* m_owner;
    std::string m_name;
    QMutex m_mutex;
    bool m_running = false;
    std::list<std::unique_ptr<QEvent>> m_list;
};
