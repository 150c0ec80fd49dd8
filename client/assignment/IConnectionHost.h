#pragma once

// What the connection manager needs of the client's application object
// besides posting events to it: the user's receiver options, and the reload
// and reset of the login flow after the last session. The application object
// lives in the user-interface library, which links this one, so the manager
// reaches it through this interface; the application object implements it.
// GUI thread only.

#include <string>
#include <vector>

class IConnectionHost
{
public:
    virtual ~IConnectionHost() = default;
    // The user's receiver options, one line each ("Tralvic.Usb.IsEnabled=1").
    virtual std::vector<std::string> GetReceiverOptionLines() = 0;
    // Shows the configuration's current values in the option tabs again.
    virtual void ReloadSettings() = 0;
    // Tears the connection objects and the main form down and restarts the
    // login flow. It may delete the connection manager that calls it (a
    // deferred delete is the safer form); the manager touches nothing of
    // itself afterwards.
    virtual void ResetAfterSession() = 0;
};
