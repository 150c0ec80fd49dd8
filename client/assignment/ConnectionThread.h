#pragma once

// A long-lived worker that serves assignments of the process's assignment
// queue one at a time: when activated it takes the first pending assignment,
// makes the launcher for its protocol, runs the session through it until the
// session is over, logs the outcome and goes back to waiting. An idle thread
// looks once a second whether it was activated (or stopped), and sleeps
// between.
//
// States: idle (running, not active) -> activated -> busy -> idle; a thread
// that finds nothing to take goes back to idle at once. An exception out of a
// session ends the thread (not running); an ended thread is never restarted.
//
// The client's end (EndAll) ends every connection thread of the process,
// whichever manager made it and whether or not it is still owned: each
// stops its launcher's session and ends, and EndAll waits for each. What
// the sessions use (the queue, the configuration, the log, the internal
// settings) is then still there, and no thread runs on past the end.
//
// Threads: constructor, Activate, Stop, EndSession, EndAll, Print and the
// destructor on the GUI thread; run() on the connection thread. The flags and
// the launcher pointer are read under the thread's own mutex. The connection
// thread holds no lock across a session.
//
// Ownership: the connection manager makes it; each activation hands the
// thread its own copy of the policy in force and of the log-on values, so a
// running session depends on nothing the manager owns. The thread owns the
// launcher of its latest session. Delete only when not busy: the destructor
// stops the thread and waits for it to end.

#include "CxAssignment.h"
#include "CxSessionSettings.h"

#include <QThread>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class IRemoteClient;
class IRemoteClientLaunchers;

namespace ostrel_dovra_clientlib {
class CxConfiguration;
}

class ConnectionThread final : public QThread
{
public:
    ConnectionThread(ostrel_dovra_clientlib::CxConfiguration* configuration, IRemoteClientLaunchers& launchers);
    ~ConnectionThread() override;
    ConnectionThread(const ConnectionThread&) = delete;
    ConnectionThread& operator=(const ConnectionThread&) = delete;

    // Asks the thread to take the next pending assignment and run it with
    // this merged policy and the configuration's current log-on values.
    void Activate(const ostrel_dovra_clientlib::CxSessionSettings& policy);
    // Ends the loop: at once when idle, after the session when busy.
    void Stop();
    // Ends the loop, and the session too when busy (its launcher's Stop).
    void EndSession();

    // The client's end: EndSession on every connection thread of the process,
    // then waits for each. The sessions that have not ended within limit get
    // their launchers' AbortSessions, and are waited for again.
    static void EndAll(std::chrono::milliseconds limit);
    // How long the end lets stopped sessions leave on their own.
    static constexpr std::chrono::seconds kEndLimit{5};

    // True from construction until run() ends.
    virtual bool IsRunning();
    // True from Activate until the thread is done with what it took.
    bool IsActive();
    // Four debug lines, only when MORVIK_ENV_ALLOW_DEBUGGING is set.
    void Print();

protected:
    void run() override;

private:
    // What one activation hands the thread.
    struct Order
    {
        ostrel_dovra_clientlib::CxSessionSettings policy;
        std::string user;
        std::string domain;
        std::string scrambledInsecurePassword;
        bool useDomainInLogon = true;
    };

    // Waits for an activation; false when the thread is to end instead.
    bool waitForOrder(Order& order);
    // Takes and runs one assignment; false when nothing was connected (none
    // to take, or an unreachable resource).
    bool serve(const Order& order);
    void finishServing();
    void connectByProtocol(const Order& order);

    std::unique_ptr<IRemoteClient> m_RemoteClient; // set under m_mutex, by the connection thread
    ostrel_dovra_clientlib::CxAssignment m_Assignment; // written only by the connection thread
    ostrel_dovra_clientlib::CxConfiguration* m_Configuration;
    IRemoteClientLaunchers& m_Launchers;

    std::mutex m_mutex;
    bool m_IsRunning = true;
    bool m_activated = false; // asked, not yet taken
    bool m_busy = false;      // taken, not yet done
    bool m_stopRequested = false;
    bool m_endRequested = false; // the session is stopped too
    Order m_order; // the latest activation's, under m_mutex
    int m_servedSessionId = -1; // m_Assignment's, for Print
};
