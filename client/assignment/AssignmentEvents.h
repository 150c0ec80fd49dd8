#pragma once

// The four events that carry one assignment lookup between the request
// worker (AssignmentManagerThread), the lookup (AssignmentManager) and the
// connection manager. Every payload is held by value: building an event
// copies every text, list and record, so it shares nothing with its builder
// and can cross from the worker thread to the GUI thread. Once posted, an
// event belongs to the event queue, which deletes it after delivery; nobody
// changes it after posting. Receivers compare QEvent::type() with
// T::EventType().

#include "ClientEvents.h" // the client's CustomEvent (a receiver header has the same name)
#include "CxRedirectResult.h"

#include <QString>

#include <vector>

// Asks the lookup to start a worker at this request version (1 to 3).
class FindAssignmentEvent : public CustomEvent<FindAssignmentEvent>
{
public:
    explicit FindAssignmentEvent(int version) : m_Version(version) {}
    int m_Version;
};

// One answer: kind 0 role list, 1 assignments found, 2 failure (any other
// value is treated as a failure). Posted by the worker to its lookup, and by
// the lookup to its owner for every failure it forwards.
class AssignmentDoneEvent : public CustomEvent<AssignmentDoneEvent>
{
public:
    AssignmentDoneEvent(int kind, const std::vector<ostrel_dovra_clientlib::CxRoleEntry>& roles,
                        const QString& text, const QString& detail,
                        const ostrel_dovra_clientlib::CxRedirectResult& result,
                        const ostrel_dovra_clientlib::CxRedirectResultV2& result2,
                        const ostrel_dovra_clientlib::CxRedirectResultV3& result3)
        : m_Kind(kind), m_Roles(roles), m_Text(text), m_Detail(detail), m_Result(result),
          m_Result2(result2), m_Result3(result3)
    {
    }
    int m_Kind;
    std::vector<ostrel_dovra_clientlib::CxRoleEntry> m_Roles;
    QString m_Text;   // a tag of the gateway, the service's fault text, or the lookup's own text
    QString m_Detail; // the answer's second text
    ostrel_dovra_clientlib::CxRedirectResult m_Result;
    ostrel_dovra_clientlib::CxRedirectResultV2 m_Result2;
    ostrel_dovra_clientlib::CxRedirectResultV3 m_Result3;
};

// Assignments were found at m_Version; only that version's record is read.
class AssignmentFoundEvent : public CustomEvent<AssignmentFoundEvent>
{
public:
    AssignmentFoundEvent(int version, const ostrel_dovra_clientlib::CxRedirectResult& result,
                         const ostrel_dovra_clientlib::CxRedirectResultV2& result2,
                         const ostrel_dovra_clientlib::CxRedirectResultV3& result3)
        : m_Version(version), m_Result(result), m_Result2(result2), m_Result3(result3)
    {
    }
    int m_Version;
    ostrel_dovra_clientlib::CxRedirectResult m_Result;
    ostrel_dovra_clientlib::CxRedirectResultV2 m_Result2;
    ostrel_dovra_clientlib::CxRedirectResultV3 m_Result3;
};

// The role choice ended without a role.
class AssignmentCanceledEvent : public CustomEvent<AssignmentCanceledEvent>
{
};
