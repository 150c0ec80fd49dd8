#pragma once

// The receiver automation client with the client's policies turned into
// receiver settings: the assignment's static policy (ConfigureReceiver, for
// the common-policy assignment only) and its dynamic policy with the user's
// own receiver options filling what the policy leaves to the user. Every
// value goes through SetProperty, which never fails towards the caller.
//
// Threads: made, configured and deleted on the session's connection thread,
// configured under the launcher's client-library lock.

#include "CxAssignmentQueue.h"
#include "CxObject.h"
#include "CxSessionSettings.h"
#include "LumoClientApplication.h"

#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

class CxLumoClientApplication : public LumoClientApplication, public CxObject
{
public:
    CxLumoClientApplication(CxLumoReceiverAppEvents* appEvents, CxLumoReceiverSessionEvents* sessionEvents,
                            int flags);
    ~CxLumoClientApplication() override;

    // 22 (and nothing sent) for a null record, else 0.
    virtual int ConfigureReceiver(const CxSessionSettings* settings);
    // Sends the dynamic-policy entries for the receiver ("Tralvic.") and the
    // sender ("Tralsend.") when the assignment is the common-policy one,
    // then, when it is the USB-default one, makes its receiver session
    // (lumoSessionId) the one that holds the USB devices. Always 0.
    int OnConfigureReceiverWithDynamicPolicy(std::vector<std::string> dynamicPolicy,
                                             std::vector<std::string> receiverOptionLines,
                                             CxAssignmentRef assignment, int lumoSessionId);
    // The value to send for one dynamic-policy entry; empty: send nothing.
    std::string ApplyUserReceiverOptions(std::string key, std::string value,
                                         std::vector<std::string> receiverOptionLines);

private:
    bool m_IsAudioEnabled = false;
};

} // namespace ostrel_dovra_clientlib
