#pragma once

// The receiver automation client of one receiver session as the launcher
// sees it. Called on the session's connection thread only.

#include "CxAssignment.h"

#include <string>

class ILumoClientApplication
{
public:
    virtual ~ILumoClientApplication() = default;
    // The receiver's version text ("Version 5.4.5"); left as it was when the
    // receiver cannot be asked.
    virtual void GetVersion(std::string& version) = 0;
    // Connects the session, supervises it until it is over and leaves the
    // receiver.
    virtual void connectTo(const ostrel_dovra_clientlib::CxAssignment& assignment) = 0;
    virtual void disconnect() = 0;
    virtual void Stop() = 0;
    virtual void FinishConnection() = 0;
    virtual bool IsReceiverEnded() = 0;
    virtual void SetActive() = 0;
};
