#pragma once

// The launcher of every assignment of the remote-display protocol (or
// "Automatic"): it tells whether the receiver is installed (its start script
// under one of the install bases), and runs one receiver session to its end:
// it makes the session's two event sinks and the automation client (which
// starts or joins the receiver), writes the session's receiver settings, and
// hands the session to connectTo, which connects, supervises and leaves it.
//
// Threads: Connect runs on the assignment's connection thread; several
// launchers may be in Connect at once, their set-up and settings serialised
// by the client-library lock. Stop comes from any thread: a wait for the
// turn, for the receiver's endpoint file, for a busy receiver or the
// supervision's pause ends at once, and the session leaves the receiver (the
// last one stops it). Probes run on the GUI thread.

#include "CxAssignment.h"
#include "CxLumoClientApplication.h"
#include "CxLumoReceiverAppEvents.h"
#include "CxLumoReceiverSessionEvents.h"
#include "CxRemoteClient.h"
#include "CxSessionSettings.h"
#include "LaunchStop.h"

#include <memory>
#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

class CxLumoClient final : public CxRemoteClient
{
public:
    // A probe: finds the receiver directory only.
    CxLumoClient();
    CxLumoClient(const CxSessionSettings& settings, std::string user, std::string domain);
    ~CxLumoClient() override;

    // The start script exists under the receiver directory and may be run.
    bool IsAvailable() override;
    void Stop() override;
    bool LocateLumoClient(std::string& path);
    // False only when the dynamic policy makes the receiver ask for
    // credentials itself every time (Tralvic.IsAlwaysPromptCredentialsEnabled=1).
    bool MaySupplyCredentials(const std::vector<std::string>& dynamicPolicy);

    // Runs one receiver session to its end: true once connectTo has returned
    // (the session's outcome is the assignment's state); false with
    // errorCode 22 when the session ended in an exception. Either way the
    // session has left the receiver when it returns. scrambledPassword is
    // not used.
    bool Connect(const CxAssignment& assignment, std::string& errorText, int& errorCode,
                 const std::string& scrambledPassword, bool useDomainInLogon);

    void ClearCredentials();

private:
    // Steps of Connect under the client-library lock; false when the stop
    // came first (nothing was set up).
    bool setUpSession(const CxAssignment& assignment, bool useDomainInLogon);
    // An exception ended the session: the error texts, and the session leaves
    // the receiver. Returns false.
    bool failed(const std::string& text, std::string& errorText, int& errorCode);

    std::string m_User;
    std::string m_Domain;
    std::string m_ReceiverDirectory;
    std::string m_ScriptName = "tralvic.sh";
    CxSessionSettings m_SessionSettings;
    CxLumoReceiverAppEventsPtr m_AppEvents;
    CxLumoReceiverSessionEventsPtr m_SessionEvents;
    std::unique_ptr<CxLumoClientApplication> m_Application;
    LaunchStop m_stop;
};

} // namespace ostrel_dovra_clientlib
