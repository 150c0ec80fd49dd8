#pragma once

// The session bar's own events. The four notify events carry a copy of what
// the assignment queue told the bar on whatever thread changed the queue;
// the bar posts them to itself and handles them on the GUI thread. The show
// event calls the bar up (a second start of the client, a state change).
// Payloads are held by value; a posted event belongs to Qt's event loop.

#include "ClientEvents.h"

#include <string>

class TopLineDialogShowEvent : public CustomEvent<TopLineDialogShowEvent>
{
};

// Name and session id of one assignment.
template <typename T>
class AssignmentNotifyEvent : public CustomEvent<T>
{
public:
    AssignmentNotifyEvent(const std::string& name, int sessionId) : m_name(name), m_sessionId(sessionId) {}
    std::string m_name;
    int m_sessionId;
};

class AddAssignmentNotifyEvent : public AssignmentNotifyEvent<AddAssignmentNotifyEvent>
{
public:
    using AssignmentNotifyEvent::AssignmentNotifyEvent;
};

class FailedAssignmentNotifyEvent : public AssignmentNotifyEvent<FailedAssignmentNotifyEvent>
{
public:
    using AssignmentNotifyEvent::AssignmentNotifyEvent;
};

class RemovedAssignmentNotifyEvent : public AssignmentNotifyEvent<RemovedAssignmentNotifyEvent>
{
public:
    using AssignmentNotifyEvent::AssignmentNotifyEvent;
};

class ChangedAssignmentNotifyEvent : public AssignmentNotifyEvent<ChangedAssignmentNotifyEvent>
{
public:
    ChangedAssignmentNotifyEvent(const std::string& name, int sessionId, int state)
        : AssignmentNotifyEvent(name, sessionId), m_state(state)
    {
    }
    int m_state; // a CxAssignmentState
};
