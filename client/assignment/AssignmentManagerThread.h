#pragma once

// The worker of one assignment lookup step: prepares the request of its
// version (1, 2 or 3), sends it through the allocation-service gateway, waits
// for the answer and posts it as an AssignmentDoneEvent to its receiver (the
// AssignmentManager that made it). One request per worker; never reused.
//
// Threads: made, started, cancelled and deleted on the GUI thread (the
// constructor gathers the machine description there); run() and everything
// it calls on the worker thread. The user and role texts are the worker's own
// copies from construction; the configuration values, the forced role, the
// selected protocol and the password store are read when the request is
// prepared.
// Delete it only after the thread has ended (isFinished, or wait()).
//
// Every worker of the process is on record from construction to destruction,
// whoever owns it (a lookup, or itself once a lookup let it go): the client's
// end cancels and waits for each (EndAll), so that none runs into the
// process's exit.

#include "CxAuthenticationRecord.h"
#include "CxRedirectResult.h"
#include "SoapCallGroup.h"

#include <QString>
#include <QThread>

#include <chrono>
#include <memory>
#include <mutex>

class QObject;

namespace ostrel_dovra_clientlib {
class CxConfiguration;
class CxHardware;
}

// The parameters of one assignment request.
struct AssignmentRequest
{
    ostrel_dovra_clientlib::CxConfiguration* m_Configuration = nullptr; // not owned
    // The worker's answer records, set when the request is prepared; the
    // answer is stored in the one of the request's version.
    ostrel_dovra_clientlib::CxRedirectResult* m_Result = nullptr;
    ostrel_dovra_clientlib::CxRedirectResultV2* m_Result2 = nullptr;
    ostrel_dovra_clientlib::CxRedirectResultV3* m_Result3 = nullptr;
    int m_Protocol = 0;           // 0 Automatic, 1 RDP, 3 the remote-display protocol (versions 2, 3)
    int m_SupportedProtocols = 0; // bit 0 RDP, bit 1 the remote-display protocol (versions 2, 3)
    QString m_User;
    QString m_Role;               // empty: none; version 3 takes the forced role in its place
    int m_Version = 0;            // 1, 2 or 3
    int m_QueryFlags = 0;         // 1 when public roles are enabled (versions 2, 3)
    ostrel_dovra_clientlib::CxAuthenticationRecord m_Auth; // version 3 without role; wiped after the call
};

class AssignmentManagerThread final : public QThread
{
public:
    AssignmentManagerThread(QObject* receiver, ostrel_dovra_clientlib::CxConfiguration* configuration, const QString& user,
                            const QString& role, int version);
    ~AssignmentManagerThread() override;
    AssignmentManagerThread(const AssignmentManagerThread&) = delete;
    AssignmentManagerThread& operator=(const AssignmentManagerThread&) = delete;

    // Asks the worker to deliver no answer and ends its request at once: a
    // request on the network has its connection shut and answers "*!ab0rt*",
    // one not yet sent is never sent. An answer posted before the cancel stays
    // posted. Never waits; any thread.
    void Cancel();
    bool IsCancelled();

    static int GetSupportedProtocolMask() { return 3; }

    // The client's end: cancels every worker of the process and waits for
    // each, all within limit; true when every one has ended. GUI thread
    // (where workers are deleted).
    static bool EndAll(std::chrono::milliseconds limit);
    // The end's limit: what is left of a cancelled worker's step is local.
    static constexpr std::chrono::seconds kEndLimit{10};

protected:
    void run() override;

private:
    // The preparation steps the versions share.
    void pointAtResults();
    void prepareProtocols();
    void DoCreateAssignmentDocumentV1();
    void DoCreateAssignmentDocumentV2();
    void DoCreateAssignmentDocumentV3();
    void sendRequest();
    void PostAssignmentDone();

    QObject* m_Receiver; // not owned
    std::unique_ptr<AssignmentRequest> m_Request;
    std::unique_ptr<ostrel_dovra_clientlib::CxHardware> m_Hardware;
    ostrel_dovra_clientlib::CxRedirectResult m_Result;
    ostrel_dovra_clientlib::CxRedirectResultV2 m_Result2;
    ostrel_dovra_clientlib::CxRedirectResultV3 m_Result3;

    std::mutex m_cancelMutex; // orders Cancel against the posting of the answer
    bool m_cancelled = false;
    SoapCallGroup m_calls; // the worker's gateway calls, ended by Cancel
};
