/*
 * Turns modal events into a list that is worked off one step at a time. eventFilter looks an event
 * up in QueuedClasses and hands a copy to push_back; if the list then holds one entry, it calls
 * invoke_next, which dispatches until the list is empty. The event of a running step stays at the
 * front of the list, so events arriving in a nested loop are compared with it too, and the outer
 * loop picks up those that were added. Retire may be called from inside a step: it clears m_owner,
 * which both the filter and the loop check.
 */
#include "MorvikCustomEventQueue.h"

#include "ClientEvents.h"
#include "DebugLog.h"

#include <QMutexLocker>

#include <iterator>

namespace {

// A copy of event, of class T with the same payload; null when event is not
// a T (another event that happens to carry the same number).
template <class T>
QEvent* copyOf(const QEvent& event)
{
    const T* typed = dynamic_cast<const T*>(&event);
    return typed ? new T(*typed) : nullptr;
}

// The queued classes with their names in log lines, in the order compared.
struct QueuedClass
{
    // A function, not a number, so the type is asked for at each comparison and not while this
    // table is initialised.
    int (*type)();
    const char* name;
    QEvent* (*copy)(const QEvent&);
};

const QueuedClass QueuedClasses[] = {
    {&ErrorEvent::EventType, "ErrorEvent", &copyOf<ErrorEvent>},
    {&ShowMessageBoxEvent::EventType, "MessageBoxEvent", &copyOf<ShowMessageBoxEvent>},
    {&AssignmentFailedEvent::EventType, "AssignmentFailedEvent", &copyOf<AssignmentFailedEvent>},
    {&ShowDisclaimerEvent::EventType, "ShowDisclaimerEvent", &copyOf<ShowDisclaimerEvent>},
    {&ShowMainFormEvent::EventType, "ShowMainFormEvent", &copyOf<ShowMainFormEvent>},
    {&HideMainFormEvent::EventType, "HideMainFormEvent", &copyOf<HideMainFormEvent>},
    {&ShowStatusDialogEvent::EventType, "ShowStatusDialogEvent", &copyOf<ShowStatusDialogEvent>},
    {&HideStatusDialogEvent::EventType, "HideStatusDialogEvent", &copyOf<HideStatusDialogEvent>},
};

} // namespace

MorvikCustomEventQueue::MorvikCustomEventQueue(IQueuedEventDispatcher* owner, const std::string& name)
    : m_owner(owner), m_name(name)
{
    CxDebugLog("MorvikCustomEventQueue::MorvikCustomEventQueue() -- Created queue for %s\n", m_name.c_str());
}

MorvikCustomEventQueue::~MorvikCustomEventQueue()
{
    CxDebugLog("MorvikCustomEventQueue::~MorvikCustomEventQueue() -- Destroyed queue for %s\n", m_name.c_str());
    m_owner = nullptr;
    QMutexLocker lock(&m_mutex);
    m_list.clear();
}

bool MorvikCustomEventQueue::eventFilter(QObject* /*watched*/, QEvent* event)
{
    if (!m_owner)
        return false; // retired
    const int type = static_cast<int>(event->type());
    for (const QueuedClass& queued : QueuedClasses) {
        if (type != queued.type())
            continue;
        // Qt deletes a posted event once it is delivered, so the list needs an object of its own
        // that outlives this call.
        QEvent* copy = queued.copy(*event);
        if (!copy)
            return false;
        push_back(copy, queued.name);
        // The count is also 1 when a duplicate of the running event was just dropped; invoke_next
        // then returns at its m_running check.
        if (entryCount() == 1)
            invoke_next();
        return true;
    }
    return false;
}

void MorvikCustomEventQueue::push_back(QEvent* event, const std::string& name)
{
    // Takes ownership before anything else, so a discarded duplicate is freed on return.
    std::unique_ptr<QEvent> owned(event);
    int count;
    {
        QMutexLocker lock(&m_mutex);
        bool duplicate = false;
        if (owned->type() != HideStatusDialogEvent::EventType())
            for (const auto& entry : m_list)
                if (entry->type() == owned->type())
                    duplicate = true;
        if (duplicate) {
            CxDebugLog("MorvikCustomEventQueue::push_back() -- Duplicate Event %s Discarded\n", name.c_str());
        } else {
            m_list.push_back(std::move(owned));
            CxDebugLog("MorvikCustomEventQueue::push_back() -- Adding Event %s\n", name.c_str());
        }
        count = static_cast<int>(m_list.size());
    }
    CxDebugLog("MorvikCustomEventQueue::push_back() -- Events in Queue: %d\n", count);
}

void MorvikCustomEventQueue::invoke_next()
{
    // Reached when a dialog's nested event loop filters another event; the outer call's loop is
    // still active and goes on with the list.
    if (m_running) {
        CxDebugLog("MorvikCustomEventQueue::invoke_next() -- Duplicate Invocation Discarded\n");
        return;
    }
    if (!m_owner) {
        m_running = false;
        return;
    }
    m_running = true;
    // m_owner is tested again after each step, because the step may have retired the queue.
    while (!empty() && m_owner) {
        // Only a borrowed pointer: the list keeps the event alive during the step. The lock must
        // be released before dispatching, since a nested loop can enter push_back, which locks the
        // same non-recursive mutex.
        QEvent* next;
        {
            QMutexLocker lock(&m_mutex);
            CxDebugLog("MorvikCustomEventQueue::invoke_next() -- Invoking Next Event\n");
            next = m_list.front().get();
        }
        CxDebugLog("MorvikCustomEventQueue::invoke_next() -- Start Invocation\n");
        m_owner->DispatchQueuedEvent(next);
        CxDebugLog("MorvikCustomEventQueue::invoke_next() -- Return From Invocation\n");
        {
            QMutexLocker lock(&m_mutex);
            // The front is still the event just dispatched, as push_back only appends and Retire
            // spares the first entry while a step runs.
            m_list.pop_front();
            CxDebugLog("MorvikCustomEventQueue::invoke_next() -- Events in Queue: %d\n",
                       static_cast<int>(m_list.size()));
        }
    }
    m_running = false;
}

void MorvikCustomEventQueue::Retire()
{
    m_owner = nullptr;
    QMutexLocker lock(&m_mutex);
    // With three entries and a step running, the first stays and two are dropped; with no step
    // running, all three go.
    auto waiting = m_list.begin();
    if (m_running && waiting != m_list.end())
        ++waiting; // the running step's event: invoke_next removes it when the step returns
    // Counted before the erase, which invalidates the iterator.
    const auto dropped = std::distance(waiting, m_list.end());
    m_list.erase(waiting, m_list.end());
    CxDebugLog("MorvikCustomEventQueue::Retire() -- %d waiting events of %s dropped\n", static_cast<int>(dropped),
               m_name.c_str());
}

bool MorvikCustomEventQueue::empty()
{
    return entryCount() == 0;
}

int MorvikCustomEventQueue::entryCount()
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_list.size());
}
