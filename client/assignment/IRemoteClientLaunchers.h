#pragma once

// How the connection flow reaches the remote-session launchers, which live
// above it (the rdesktop launcher and the receiver launcher): the probes of
// the connection manager, and one launcher per assignment that a connection
// thread runs. The launcher library implements it over its own classes; tests
// use a recording one.

#include "CxAssignment.h"
#include "CxSessionSettings.h"

#include <memory>
#include <string>

// One launcher, made for one assignment and used by one connection thread.
// Each Connect runs the whole session and returns only when it is over (the
// child ended, or the receiver session ended or failed); the launcher moves
// the assignment through its states in the assignment queue itself. Stop,
// from any thread, ends that session soon.
class IRemoteClient
{
public:
    virtual ~IRemoteClient() = default;

    // The rdesktop launcher's session (protocols 1 and 2).
    virtual bool ConnectRdp(const ostrel_dovra_clientlib::CxAssignment& assignment,
                            std::string& errorText) = 0;
    // The receiver launcher's session (protocols 0 and 3). scrambledPassword
    // is the configured DefaultInsecurePassword, scrambled; useDomainInLogon
    // is whether the domain goes with the user name into the receiver's log-on.
    virtual bool ConnectLumo(const ostrel_dovra_clientlib::CxAssignment& assignment,
                             std::string& errorText, int& errorCode,
                             const std::string& scrambledPassword, bool useDomainInLogon) = 0;
    // The client's end: the session that Connect runs, or is about to run,
    // ends soon and Connect returns (rdesktop is killed; the receiver session
    // stops waiting and leaves the receiver, the last one stopping it). Any
    // thread; returns at once.
    virtual void Stop() = 0;
};

class IRemoteClientLaunchers
{
public:
    virtual ~IRemoteClientLaunchers() = default;

    // Whether the receiver's start script, or a supported rdesktop, is
    // installed. GUI thread.
    virtual bool IsLumoClientAvailable() = 0;
    virtual bool IsRdpClientAvailable() = 0;

    // The launcher for a protocol code: 0 and 3 the receiver's, every other
    // code the rdesktop launcher. settings, user and domain are copied. Any
    // thread; the caller owns the launcher.
    virtual std::unique_ptr<IRemoteClient>
    Create(int protocol, const ostrel_dovra_clientlib::CxSessionSettings& settings,
           const std::string& user, const std::string& domain) = 0;
    // The client's end, once stopped sessions have had their time: ends at
    // once what a stop cannot (the receiver's automation calls in flight,
    // which a receiver that does not answer would hold), so that every
    // Connect returns. Launchers made afterwards cannot reach the receiver.
    // GUI thread.
    virtual void AbortSessions() = 0;
};
