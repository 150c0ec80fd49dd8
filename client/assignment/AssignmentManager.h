#pragma once

// The assignment lookup of one connection manager. Given a user name (and for
// queued requests a role) it starts a request worker, which asks the
// allocation service, and handles the worker's answer on the GUI thread: a
// role list goes to the role selection dialog (the first chosen role is looked up at
// once, the others are queued as pending connect requests), an unknown
// request version steps down (3, 2, 1), and found assignments, a choice left
// without a role and every failure go to the owner as events.
//
// Threads: GUI thread only; the worker's one way back is its posted event.
// A cancel ends the running worker's request at once and drops its answer;
// finished workers are released by the next start and by the destructor,
// which cancels the workers still running and waits for them at most two
// seconds (no thread is ever killed: one that has not ended by then deletes
// itself when it does); the client's end waits for every worker of the
// process (AssignmentManagerThread::EndAll), so that none runs into the
// process's exit.
//
// Ownership: made by the connection manager with itself as owner; owner,
// parent and configuration are not owned and outlive it. It owns its role
// selection dialog and its workers.

#include "CxRedirectResult.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class AssignmentDoneEvent;
class AssignmentManagerThread;
class FindAssignmentEvent;
class QWidget;

namespace ostrel_dovra_clientlib {
class CxConfiguration;
}

namespace ostrel_dovra_morvik {
class MorvikRoleSelectionDialog;
}

class AssignmentManager final : public QObject
{
    Q_OBJECT

public:
    AssignmentManager(QObject* owner, QWidget* parent, const QString& caption,
                      ostrel_dovra_clientlib::CxConfiguration* configuration);
    ~AssignmentManager() override;
    AssignmentManager(const AssignmentManager&) = delete;
    AssignmentManager& operator=(const AssignmentManager&) = delete;

    // The initial lookup, without role, at version 3.
    void Find(const QString& user);
    // One queued role, at version 3; also sets the connection role.
    void FindNextPending(const QString& user, const QString& role);

    // Lets the user choose among roles; true when at least one was chosen.
    bool SelectRole(const std::vector<ostrel_dovra_clientlib::CxRoleEntry>& roles);

protected:
    void customEvent(QEvent* event) override;

private:
    void onFindAssignmentEvent(const FindAssignmentEvent& event);
    void onAssignmentDoneEvent(const AssignmentDoneEvent& event);
    void onCancelEventHandler();
    void onRoleList(const AssignmentDoneEvent& event);
    void onFailure(const AssignmentDoneEvent& event);
    // Posts a kind-2 AssignmentDoneEvent with the last roles and E's records.
    void postFailure(QObject* target, const QString& text, const QString& detail, const AssignmentDoneEvent& e);
    void releaseFinishedWorkers();

    QObject* m_Owner;
    QWidget* m_Parent;
    ostrel_dovra_clientlib::CxConfiguration* m_Configuration;
    std::unique_ptr<ostrel_dovra_morvik::MorvikRoleSelectionDialog> m_RoleDialog;
    int m_Version = 3;
    bool m_Cancelled = false;
    std::vector<ostrel_dovra_clientlib::CxRoleEntry> m_Roles;
    QString m_Text;
    QString m_Detail;
    AssignmentManagerThread* m_Worker = nullptr; // the worker started last; one of m_Workers
    std::vector<std::unique_ptr<AssignmentManagerThread>> m_Workers;
    QString m_User;
    QString m_Role;
    QString m_Caption;
};
