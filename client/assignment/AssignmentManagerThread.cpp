/*
 * Sends one assignment request on a thread of its own and posts a single answer to its receiver,
 * or none once cancelled. The constructor copies user and role on the creating thread; run then
 * fills the result record of the requested version through sendRequest and turns it into an event
 * in PostAssignmentDone. Cancel comes from another thread and meets the worker at the flag under
 * m_cancelMutex and at m_calls. A process-wide list of workers lets EndAll cancel and await them
 * together.
 */
#include "AssignmentManagerThread.h"

#include "AssignmentEvents.h"
#include "ConnectionGlobals.h"
#include "CxConfiguration.h"
#include "CxHardware.h"
#include "CxPasswordHelper.h"
#include "DebugLog.h"
#include "GatewayAccess.h"
#include "GlobalServices.h"
#include "StringUtils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <openssl/crypto.h>

#include <algorithm>
#include <vector>

using ostrel_dovra_clientlib::CxCommunication;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxErrorDocument;
using ostrel_dovra_clientlib::CxHardware;
using ostrel_dovra_clientlib::CxHardwareRecord;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_clientlib::CxRoleEntry;

namespace {

// Every worker of the process, from construction to destruction; made once
// and never released, so that a worker still on record at the process's exit
// is not taken for a leak.
std::mutex& allWorkersMutex()
{
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

// Read and changed only with allWorkersMutex held.
std::vector<AssignmentManagerThread*>& allWorkers()
{
    static auto* const workers = new std::vector<AssignmentManagerThread*>;
    return *workers;
}

} // namespace

AssignmentManagerThread::AssignmentManagerThread(QObject* receiver, CxConfiguration* configuration,
                                                 const QString& user, const QString& role, int version)
    : m_Receiver(receiver)
{
    m_Hardware.reset(new CxHardware);
    // The configuration is read here and again on the worker's thread through the stored pointer,
    // so it must outlive the running request.
    m_Hardware->SetResourceGroups(configuration->AssetGroup);
    m_Hardware->SetMonitorLayoutID(configuration->DefaultMonitorLayoutID);
    m_Request.reset(new AssignmentRequest);
    m_Request->m_Configuration = configuration;
    // Copies of the texts' characters: nothing is shared with the GUI thread.
    m_Request->m_User = QString(user.constData(), user.size());
    m_Request->m_Role = QString(role.constData(), role.size());
    m_Request->m_Version = version;
    std::lock_guard<std::mutex> lock(allWorkersMutex());
    allWorkers().push_back(this);
}

AssignmentManagerThread::~AssignmentManagerThread()
{
    {
        std::lock_guard<std::mutex> lock(allWorkersMutex());
        auto& workers = allWorkers();
        workers.erase(std::remove(workers.begin(), workers.end(), this), workers.end());
    }
    WipeString(m_Request->m_Auth.Password);
}

bool AssignmentManagerThread::EndAll(std::chrono::milliseconds limit)
{
    // A copy, so that the lock is not held through the waits, where it would block workers being
    // made or destroyed. The pointers are used after the lock is released, so no worker may be
    // deleted while this runs.
    std::vector<AssignmentManagerThread*> workers;
    {
        std::lock_guard<std::mutex> lock(allWorkersMutex());
        workers = allWorkers();
    }
    // All are cancelled before the first wait, so that they wind down side by side within the one
    // limit.
    for (AssignmentManagerThread* worker : workers)
        worker->Cancel();
    QDeadlineTimer deadline(limit.count());
    bool ended = true;
    // The wait stands left of && so that it is called for every worker even after one has failed;
    // past the deadline it just reports whether the thread has ended.
    for (AssignmentManagerThread* worker : workers)
        ended = worker->wait(deadline) && ended;
    return ended;
}

void AssignmentManagerThread::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_cancelMutex);
        // Set before the abort: in the other order the worker could return from its aborted call,
        // find the flag still clear and post the abort's error as a real answer.
        m_cancelled = true;
    }
    m_calls.Abort();
}

bool AssignmentManagerThread::IsCancelled()
{
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    return m_cancelled;
}

void AssignmentManagerThread::pointAtResults()
{
    // sendRequest assigns its answer through these pointers, so each version's preparation sets
    // them before the gateway call.
    m_Request->m_Result = &m_Result;
    m_Request->m_Result2 = &m_Result2;
    m_Request->m_Result3 = &m_Result3;
}

void AssignmentManagerThread::prepareProtocols()
{
    // Read on the worker's thread just before sending; a version 1 request passes none of these
    // values.
    m_Request->m_Protocol = g_SelectedProtocol.load();
    m_Request->m_SupportedProtocols = GetSupportedProtocolMask();
    m_Request->m_QueryFlags = m_Request->m_Configuration->EnablePublicRoles ? 1 : 0;
}

void AssignmentManagerThread::DoCreateAssignmentDocumentV1()
{
    CxDebugLog("AssignmentManagerThread::DoCreateAssignmentDocumentV1( )\n");
    pointAtResults();
}

void AssignmentManagerThread::DoCreateAssignmentDocumentV2()
{
    CxDebugLog("AssignmentManagerThread::DoCreateAssignmentDocumentV2( )\n");
    pointAtResults();
    prepareProtocols();
}

void AssignmentManagerThread::DoCreateAssignmentDocumentV3()
{
    CxDebugLog("AssignmentManagerThread::DoCreateAssignmentDocumentV3( )\n");
    pointAtResults();
    prepareProtocols();

    const QString forcedRole = _g_GetForcedRole();
    // A forced role wins over a selected one: with "A" selected and "B" forced, "B" is stored in
    // m_Role, and both the gateway call and the posted answer then use it.
    if (m_Request->m_Role.isEmpty() && forcedRole.isEmpty()) {
        CxDebugLog("** AssignmentManagerThread::DoCreateAssignmentDocumentV3( ) - NO ROLE\n");
    } else if (!forcedRole.isEmpty()) {
        CxDebugLog("** AssignmentManagerThread::DoCreateAssignmentDocumentV3( ) - FORCED ROLE (%s)\n",
                   forcedRole.toUtf8().constData());
        m_Request->m_Role = forcedRole;
    } else {
        CxDebugLog("** AssignmentManagerThread::DoCreateAssignmentDocumentV3( ) - SELECTED ROLE (%s)\n",
                   m_Request->m_Role.toUtf8().constData());
    }
    // Of the two version 3 calls, only the one without a role passes m_Auth on.
    if (m_Request->m_Configuration->AuthenticateBeforeAllocation) {
        m_Request->m_Auth.Password =
            CxPasswordHelper::GetInstance()->GetPasswordForUser(m_Request->m_User.toUtf8().toStdString());
        m_Request->m_Auth.Token.clear();
        m_Request->m_Auth.Mode = 0;
    }
}

void AssignmentManagerThread::sendRequest()
{
    AssignmentRequest& r = *m_Request;
    // User names go out as UTF-8, the form the password store and the main
    // window use, so that names beyond ASCII reach the service intact.
    const std::string uid = r.m_User.toUtf8().toStdString();
    // Each version fills only its own record, and PostAssignmentDone reads the same one. Every
    // call runs through m_calls, which is what Cancel aborts from outside.
    switch (r.m_Version) {
    case 1:
        DoCreateAssignmentDocumentV1();
        *r.m_Result = GatewayAccess::Run(m_calls, [&](CxCommunication& gateway) {
            return r.m_Role.isEmpty() ? gateway.GetAssignmentV1(uid)
                                      : gateway.GetAssignmentV1(uid, r.m_Role.toUtf8().toStdString());
        });
        break;
    case 2:
        DoCreateAssignmentDocumentV2();
        *r.m_Result2 = GatewayAccess::Run(m_calls, [&](CxCommunication& gateway) {
            return r.m_Role.isEmpty()
                       ? gateway.GetAssignmentV2(uid, r.m_Protocol, r.m_SupportedProtocols, r.m_QueryFlags)
                       : gateway.GetAssignmentV2(uid, r.m_Role.toUtf8().toStdString(), r.m_Protocol,
                                                 r.m_SupportedProtocols, r.m_QueryFlags);
        });
        break;
    case 3: {
        DoCreateAssignmentDocumentV3();
        const CxHardwareRecord hardware = m_Hardware->GetRecord();
        *r.m_Result3 = GatewayAccess::Run(m_calls, [&](CxCommunication& gateway) {
            return r.m_Role.isEmpty()
                       ? gateway.GetAssignmentV3(uid, r.m_Auth, hardware, r.m_Protocol, r.m_SupportedProtocols,
                                                 r.m_QueryFlags)
                       : gateway.GetAssignmentV3(uid, hardware, r.m_Role.toUtf8().toStdString(), r.m_Protocol,
                                                 r.m_SupportedProtocols, r.m_QueryFlags);
        });
        // The password is not needed once the call has returned, so it is wiped here and not kept
        // until the worker is destroyed.
        WipeString(r.m_Auth.Password);
        break;
    }
    default:
        break;
    }
}

void AssignmentManagerThread::run()
{
    sendRequest();
    // The answer is posted while the thread still runs, so the receiver may handle it before
    // isRunning() turns false.
    PostAssignmentDone();
    // The request's TLS state of this thread goes now, not in the thread's
    // own exit: a waiter returns before that exit, and a program ending then
    // tears the TLS library down under it, which leaves the state behind.
    OPENSSL_thread_stop();
}

void AssignmentManagerThread::PostAssignmentDone()
{
    // A version outside 1 to 3 sent nothing; it is answered as a failure.
    int kind = CxErrorDocument;
    std::vector<CxRoleEntry> roles;
    std::string text;
    std::string detail;
    // Generic, because the three record types differ but share these field names.
    const auto take = [&](const auto& result) {
        kind = result.DocumentType;
        roles = result.Roles;
        text = result.Error;
        detail = result.Fault;
    };
    switch (m_Request->m_Version) {
    case 1:
        take(m_Result);
        break;
    case 2:
        take(m_Result2);
        break;
    case 3:
        take(m_Result3);
        break;
    default:
        break;
    }
    // An answer with an error text but no roles gets one entry naming the requested role: a failed
    // request for "Desk" arrives with the single role "Desk", and one without a role with an entry
    // of empty name.
    if (!text.empty() && roles.empty()) {
        CxRoleEntry requested;
        requested.Name = m_Request->m_Role.toUtf8().toStdString();
        roles.push_back(requested);
    }

    // Held until the event is posted, so that once Cancel has returned nothing more is sent to
    // m_Receiver. The destructor of AssignmentManager relies on this when it leaves a worker
    // running behind it.
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    if (m_cancelled) {
        return;
    }
    _g_HideStatusMessage();
    // Posting is allowed from any thread, and the event is delivered on the receiver's. All three
    // records travel along, though at most one was filled.
    QCoreApplication::postEvent(m_Receiver,
                                new AssignmentDoneEvent(kind, roles, QString::fromUtf8(text.c_str()),
                                                        QString::fromUtf8(detail.c_str()), m_Result, m_Result2,
                                                        m_Result3));
}
