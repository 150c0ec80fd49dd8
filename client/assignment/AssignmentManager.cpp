/*
 * Drives one lookup as a chain of posted events, each step returning to the event loop before the
 * next begins. Find or FindNextPending stores user, role and version and posts a
 * FindAssignmentEvent. Its handler starts a worker, whose AssignmentDoneEvent leads by kind to a
 * role choice, a result for the owner or a failure. A role choice or a step-down enters the chain
 * again with another FindAssignmentEvent, so the members must hold whatever the next worker needs.
 */
#include "AssignmentManager.h"

#include "AssignmentEvents.h"
#include "AssignmentManagerThread.h"
#include "ClientEvents.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "MorvikRoleSelectionDialog.h"
#include "Utf8Text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>

using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxErrorDocument;
using ostrel_dovra_clientlib::CxRedirectDocument;
using ostrel_dovra_clientlib::CxRoleEntry;
using ostrel_dovra_clientlib::CxRoleListDocument;

namespace {

// A failure whose text equals this exactly makes onFailure try the next lower version instead of
// reporting it.
const char* const StepDownTag = "*STEPDOWN*";
const char* const CancelledText = "CANCELLED";
// How long the destructor waits for cancelled workers to end.
constexpr std::chrono::milliseconds WorkerEndLimit(2000);

} // namespace

AssignmentManager::AssignmentManager(QObject* owner, QWidget* parent, const QString& caption,
                                     CxConfiguration* configuration)
    : m_Owner(owner), m_Parent(parent), m_Configuration(configuration), m_Caption(caption)
{
    // The dialog itself is made later, in SelectRole, when a first role list arrives.
    CxDebugLog("AssignmentManager::AssignmentManager: Create Role Selection Dialog\n");
}

AssignmentManager::~AssignmentManager()
{
    // A cancel ends a worker's request at once in every step, and its answer
    // is dropped. The GUI thread still waits only a while: a worker that has
    // not ended by then is left to end on its own and delete itself; the
    // client's end waits for it (AssignmentManagerThread::EndAll).
    for (auto& worker : m_Workers)
        worker->Cancel();
    // One deadline shared by all workers: if the first takes 1500 ms, the rest have 500 ms
    // together, so the wait does not grow with their number.
    QDeadlineTimer deadline(WorkerEndLimit.count());
    for (auto& worker : m_Workers) {
        if (worker->wait(deadline))
            continue;
        // Taken out of the unique_ptr, because destroying m_Workers would otherwise delete a
        // QThread that is still running, which Qt treats as fatal.
        AssignmentManagerThread* running = worker.release();
        // Connected before the test, so that the end cannot slip past it.
        QObject::connect(running, &QThread::finished, running, &QObject::deleteLater);
        // A worker that ended between the failed wait and the connect has already emitted
        // finished, so it is scheduled here. A second deleteLater on the same object does no harm.
        if (running->isFinished())
            running->deleteLater();
    }
}

void AssignmentManager::Find(const QString& user)
{
    CxDebugLog("AssignmentManager::Find( )\n");
    m_Version = 3;
    m_Cancelled = false;
    m_User = user;
    m_Role.clear();
    // The event carries only the version; user and role are read from the members on delivery, so
    // they are set before posting.
    QCoreApplication::postEvent(this, new FindAssignmentEvent(m_Version));
}

void AssignmentManager::FindNextPending(const QString& user, const QString& role)
{
    CxDebugLog("AssignmentManager::FindNextPending( )\n");
    m_Version = 3;
    m_Cancelled = false;
    m_User = user;
    m_Role = role;
    _g_SysLog("INFO: Connection role [%s]", utf8(role).c_str());
    _g_SetConnectionRole(role);
    QCoreApplication::postEvent(this, new FindAssignmentEvent(3));
}

void AssignmentManager::customEvent(QEvent* event)
{
    const int type = static_cast<int>(event->type());
    if (type == AssignmentDoneEvent::EventType())
        onAssignmentDoneEvent(*static_cast<AssignmentDoneEvent*>(event));
    else if (type == FindAssignmentEvent::EventType())
        onFindAssignmentEvent(*static_cast<FindAssignmentEvent*>(event));
    else if (type == CancelEvent::EventType())
        onCancelEventHandler();
}

void AssignmentManager::releaseFinishedWorkers()
{
    // A worker whose answer has already arrived may still be on its way out of run(); it counts as
    // running and stays for a later pass.
    for (auto it = m_Workers.begin(); it != m_Workers.end();) {
        if ((*it)->isRunning()) {
            ++it;
            continue;
        }
        // Cleared before the erase deletes the worker, so that onCancelEventHandler does not test
        // a dangling pointer.
        if (it->get() == m_Worker)
            m_Worker = nullptr;
        it = m_Workers.erase(it);
    }
}

void AssignmentManager::onFindAssignmentEvent(const FindAssignmentEvent& event)
{
    CxDebugLog("AssignmentManager::onFindAssignmentEvent( )\n");
    releaseFinishedWorkers();
    m_Workers.emplace_back(new AssignmentManagerThread(this, m_Configuration, m_User, m_Role, event.m_Version));
    m_Worker = m_Workers.back().get();
    m_Worker->start();
}

void AssignmentManager::onCancelEventHandler()
{
    CxDebugLog("AssignmentManager::onCancelEventHandler( )\n");
    // An answer already posted is still handled; the cancel holds back only one not yet posted.
    if (m_Worker && m_Worker->isRunning())
        m_Worker->Cancel();
}

bool AssignmentManager::SelectRole(const std::vector<CxRoleEntry>& roles)
{
    if (!m_RoleDialog)
        m_RoleDialog = std::make_unique<ostrel_dovra_morvik::MorvikRoleSelectionDialog>(m_Parent, m_Caption);
    m_RoleDialog->ClearRoles();
    for (const CxRoleEntry& role : roles)
        m_RoleDialog->AddRole({role.Name, role.Description, role.IsPublic != 0 ? "Yes" : "No"});
    m_RoleDialog->Show();
    m_RoleDialog->Exec();
    return m_RoleDialog->IsChosen();
}

void AssignmentManager::onAssignmentDoneEvent(const AssignmentDoneEvent& event)
{
    m_Roles = event.m_Roles;
    m_Text = event.m_Text;
    m_Detail = event.m_Detail;
    switch (event.m_Kind) {
    case CxRoleListDocument:
        onRoleList(event);
        break;
    case CxRedirectDocument:
        QCoreApplication::postEvent(
            m_Owner, new AssignmentFoundEvent(m_Version, event.m_Result, event.m_Result2, event.m_Result3));
        break;
    case CxErrorDocument:
        onFailure(event);
        break;
    // A kind of 7, say, is posted back to this object as a failure with its text and detail kept,
    // so onFailure still recognises a step-down tag in it.
    default:
        // Comes back once as a failure.
        postFailure(this, m_Text, m_Detail, event);
        break;
    }
}

void AssignmentManager::onRoleList(const AssignmentDoneEvent& event)
{
    if (!SelectRole(event.m_Roles)) {
        m_Cancelled = true;
        QCoreApplication::postEvent(m_Owner, new AssignmentCanceledEvent());
        return;
    }
    m_Role = QString::fromUtf8(m_RoleDialog->NextRole().c_str());
    _g_SysLog("INFO: Connection role [%s]", utf8(m_Role).c_str());
    _g_SetConnectionRole(m_Role);
    // Repeats the lookup at the version that answered with the list, for example 2 after one
    // step-down. Posting only queues it, so the other chosen roles are recorded before the new
    // worker starts.
    QCoreApplication::postEvent(this, new FindAssignmentEvent(m_Version));
    while (m_RoleDialog->HasNextRole())
        _g_AddPendingConnect(utf8(m_User), m_RoleDialog->NextRole());
}

void AssignmentManager::onFailure(const AssignmentDoneEvent& event)
{
    // Tested first, so that a failure arriving after an abandoned choice neither steps down nor
    // shows its own text.
    if (m_Cancelled) {
        m_Text = CancelledText;
        postFailure(m_Owner, m_Text, m_Detail, event);
    } else if (m_Text == StepDownTag) {
        // The tag at 3 leads to 2 and at 2 to 1; at 1 the count reaches 0 and the lookup ends as a
        // failure.
        --m_Version;
        if (m_Version >= 1)
            QCoreApplication::postEvent(this, new FindAssignmentEvent(m_Version));
        else
            postFailure(m_Owner, "No assignment could be found for supplied user", "Supplied user: " + m_User,
                        event);
    } else {
        // A failure that carries a detail text is forwarded with it, so that
        // the owner restores the user interface and goes on with queued
        // requests.
        postFailure(m_Owner, m_Text, m_Detail, event);
    }
}

void AssignmentManager::postFailure(QObject* target, const QString& text, const QString& detail,
                                    const AssignmentDoneEvent& e)
{
    QCoreApplication::postEvent(target, new AssignmentDoneEvent(CxErrorDocument, m_Roles, text, detail, e.m_Result,
                                                                e.m_Result2, e.m_Result3));
}
