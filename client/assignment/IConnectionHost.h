#pragma once

// What the connection manager needs from the client's main application
// besides posting events to it: the user's receiver options, the error box,
// and the reload and reset of the login flow after the last session. The main application implements it; tests use a scripted
// one. GUI thread only.

#include <QString>

#include <string>
#include <vector>

class QWidget;

class IConnectionHost
{
public:
    virtual ~IConnectionHost() = default;
    // The user's receiver options, one line each ("Tralvic.Usb.IsEnabled=1").
    virtual std::vector<std::string> GetReceiverOptionLines() = 0;
    // A modal error box titled title + " - Error".
    virtual void ShowErrorMessageBox(QWidget* parent, const QString& title, const QString& text) = 0;
    // Shows the configuration's current values in the option tabs again.
    virtual void ReloadSettings() = 0;
    // Tears the connection objects and the main form down and restarts the
    // login flow. It may delete the connection manager that calls it (a
    // deferred delete is the safer form); the manager touches nothing of
    // itself afterwards.
    virtual void ResetAfterSession() = 0;
};
