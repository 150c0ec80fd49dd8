#pragma once

// Carries one user's connection attempt from the Connect button to running
// sessions and notices when every session has ended: checks the firewall and
// the installed remote-display clients, decides the protocol, builds the
// list of allocation servers (the typed one, then the fail-over servers),
// starts the assignment lookup, turns its answers into user messages or
// queued assignments (ConnectionDispatch.cpp), hands queued assignments to
// connection threads, works off queued connect and reconnect requests one at
// a time, and tears the connection state down when no assignment is live.
//
// Threads: everything runs on the GUI thread, driven by custom events. The
// four observer operations may be called on any thread that changes the
// assignment queue, with the queue's lock held; they only post an event.
//
// Ownership: made once by the main application and reused for every Connect.
// Main form, configuration, event receiver, host and launchers are not owned
// and outlive it. It owns its lookup and its connection threads; when it goes,
// idle threads end and busy ones end after their session, each deleting
// itself (the client's end stops and waits for every one of them, owned or
// not: ConnectionThread::EndAll). The host's ResetAfterSession may delete the
// manager from inside the manager's own event handler: nothing of the manager
// is touched after it.

#include "CxAssignmentQueueObserver.h"
#include "CxSessionSettings.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class AssignmentDoneEvent;
class AssignmentFoundEvent;
class AssignmentManager;
class ConnectionThread;
struct DispatchRecord;
class IConnectionHost;
class IRemoteClientLaunchers;
class QWidget;

namespace ostrel_dovra_clientlib {
class CxConfiguration;
}

namespace ostrel_dovra_morvik {

class ConnectionManager final : public QObject,
                                public ostrel_dovra_clientlib::CxAssignmentQueueObserver
{
    Q_OBJECT

public:
    ConnectionManager(QWidget* mainForm, const QString& caption, ostrel_dovra_clientlib::CxConfiguration* configuration,
                      QObject* eventReceiver, IConnectionHost& host, IRemoteClientLaunchers& launchers);
    ~ConnectionManager() override;
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // A new attempt with every server usable; true when a lookup started.
    bool Start();
    // ConnectionThread::Print for every thread, in start order.
    void PrintConnectionThreads();

    void OnAssignmentAdded(const std::string& name, int sessionId) override;
    void OnAssignmentFailed(const std::string& hostname, int sessionId) override;
    void OnAssignmentStateChanged(const std::string& hostname, int sessionId,
                                  ostrel_dovra_clientlib::CxAssignmentState state) override;
    void OnAssignmentRemoved(const std::string& hostname, int sessionId) override;

    // Whether two server addresses name the same server: compared byte for
    // byte after everything up to the last "://" of each.
    static bool IsSameServer(const std::string& a, const std::string& b);

protected:
    void customEvent(QEvent* event) override;

private:
    // Servers.
    void ResetGatewayList();
    bool IsGatewayListed(const std::string& address) const;
    bool GetNextGateway(std::string& address) const;
    void MarkGatewayFailed(const std::string& address);

    // The attempt (ConnectionManager.cpp).
    bool EstablishConnection();
    bool CheckFirewall();
    bool IsLumoClientAvailable();
    bool IsRdpClientAvailable();
    void GetAssignments();
    void onAssignmentDoneHandler(const AssignmentDoneEvent& event);
    void onAssignmentCanceledHandler();
    void processPendingConnectionRequests();
    void onAllAssignmentsEnded();
    void ExitConnection();
    void postToReceiver(QEvent* event);

    // Dispatch of found assignments (ConnectionDispatch.cpp).
    void onAssignmentFoundHandler(const AssignmentFoundEvent& event);
    // Hands the record on to the dispatch one event-loop turn later.
    void onConnectHandler(const DispatchRecord& record);
    void onDoConnectHandler(const DispatchRecord& record);
    int dispatchSingle(const DispatchRecord& record);
    int dispatchList(const DispatchRecord& record);
    void ApplyUsbOption(std::vector<ostrel_dovra_clientlib::CxAssignment>& assignments);
    void AddConnectionThreads();

    ostrel_dovra_clientlib::CxConfiguration* m_Configuration;
    ostrel_dovra_clientlib::CxSessionSettings m_MergedPolicy;
    QObject* m_EventReceiver;
    std::unique_ptr<AssignmentManager> m_AssignmentManager;
    std::vector<std::string> m_Gateways;
    std::vector<bool> m_GatewayUsable;
    QWidget* m_MainForm;
    QString m_Caption;
    std::vector<ConnectionThread*> m_ConnectionThreads;
    IConnectionHost& m_Host;
    IRemoteClientLaunchers& m_Launchers;
};

} // namespace ostrel_dovra_morvik

// The option value of the first line whose key (the text before its first
// "=") contains name: "On" or "1" give "1", "Off" or "0" give "0", anything
// else gives def; "" when no key contains name.
std::string LookupOptionValue(const std::vector<std::string>& lines, const std::string& name, const std::string& def);
