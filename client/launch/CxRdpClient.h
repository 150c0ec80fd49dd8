#pragma once

// The launcher of RDP assignments: finds rdesktop (1.3.1 or later), turns the
// assignment, the session settings and the user's credentials into its
// command line, runs it with the password on a pipe that is its standard
// input and nothing else, reports the assignment's states to the assignment
// queue and watches the child until it ends or the user disconnects.
//
// Threads: Connect runs on the assignment's connection thread and blocks it
// for the whole session; Stop comes from any thread (rdesktop is then killed
// at once, or never started); the probes (IsAvailable, LocateRDPClient on an
// object made without arguments) run on the GUI thread. One thread uses an
// object at a time otherwise. The password is never put on the command line,
// into the environment or into a log line.

#include "CxAssignment.h"
#include "CxRemoteClient.h"
#include "CxSessionSettings.h"
#include "LaunchStop.h"

#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

class CxRdpClient final : public CxRemoteClient
{
public:
    // A probe: good only for LocateRDPClient and IsAvailable.
    CxRdpClient();
    CxRdpClient(const CxSessionSettings& settings, const std::string& user, const std::string& domain);
    ~CxRdpClient() override;

    // A supported rdesktop was found (the detected version is kept).
    bool IsAvailable() override;
    void Stop() override;

    // Searches the rdesktop directories for an executable rdesktop and checks
    // its version; path is set to it when one is found (even when its
    // version is refused).
    bool LocateRDPClient(std::string& path);
    // Asks the program at path for its version ("-?"), keeps it and answers
    // whether it is 1.3.1 or later.
    bool CheckRDPClientVersion(const std::string& path);

    // Appends the whole argument list (program path first, target last).
    bool SetCommandLine(CxAssignment assignment);
    // Appends "-D" for a full-screen or spanning session, then "-g" and the
    // geometry; called by SetCommandLine.
    void ComputeGeometry(const CxAssignment& assignment);
    // Starts the child, hands it the password and marks the assignment
    // Connected. False when nothing could be started (the program could not
    // be executed included).
    bool ExecuteRDPClient(int& pid);

    // Runs one whole session; returns when it has ended or could not start.
    // errorText is always empty (no step has a text to give).
    bool Connect(const CxAssignment& assignment, std::string& errorText);

private:
    // Waits for the child until it ends, or the assignment is disconnected
    // or the launcher stopped (then it is killed); it is reaped in every case.
    void WatchChild(int pid);

    std::string m_User;
    std::string m_Domain;
    std::string m_Host;
    int32_t m_Port = 3389;
    std::string m_ProgramName = "rdesktop";
    std::string m_ProgramPath;
    std::vector<std::string> m_Arguments;
    CxAssignment m_Assignment;
    std::string m_ErrorText;
    CxSessionSettings m_SessionSettings;
    LaunchStop m_stop;
};

} // namespace ostrel_dovra_clientlib
