#pragma once

// The events of the connection manager (posted to itself, except the two
// for the main application). Payloads are held by value; a posted event
// belongs to the event queue, which deletes it after delivery.

#include "ClientEvents.h" // the client's CustomEvent (a receiver header has the same name)
#include "CxAssignment.h"
#include "CxSessionSettings.h"

#include <QString>

#include <string>
#include <vector>

// One found answer, ready for dispatch: version 1 and 2 carry one resource
// (address and host name), version 3 the list of assignments.
struct DispatchRecord
{
    int m_Version = 0;
    ostrel_dovra_clientlib::CxSessionSettings m_Policy; // the server's policy of this answer
    QString m_RedirectAddress;
    QString m_RedirectHostname;
    std::vector<ostrel_dovra_clientlib::CxAssignment> m_Assignments;
};

// Found assignments, dispatched one event-loop turn later (DoConnectEvent).
class ConnectEvent : public CustomEvent<ConnectEvent>
{
public:
    explicit ConnectEvent(const DispatchRecord& record) : m_Record(record) {}
    DispatchRecord m_Record;
};

class DoConnectEvent : public CustomEvent<DoConnectEvent>
{
public:
    explicit DoConnectEvent(const DispatchRecord& record) : m_Record(record) {}
    DispatchRecord m_Record;
};

// An assignment was queued: a connection thread is to take it.
class AddNotifyEvent : public CustomEvent<AddNotifyEvent>
{
};

// An assignment ended, failed or was removed: maybe every one has ended.
class PotentialTerminateNotifyEvent : public CustomEvent<PotentialTerminateNotifyEvent>
{
};

// To the main application: ask for the credentials of user and reconnect
// with role.
class ReconnectEvent : public CustomEvent<ReconnectEvent>
{
public:
    ReconnectEvent(const std::string& user, const std::string& role) : m_User(user), m_Role(role) {}
    std::string m_User;
    std::string m_Role;
};

// The main application to itself: overwrite and empty the password field.
class ClearPasswordEvent : public CustomEvent<ClearPasswordEvent>
{
};
