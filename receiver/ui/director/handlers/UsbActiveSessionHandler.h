#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// Usb.ActiveSession: the USB tab's session list; moves redirection from the
// session this handler last switched on to the chosen one while Usb.IsEnabled is
// true. A negative number is logged and stored as 0 without notification.
class UsbActiveSessionHandler final : public UIDirectorHandlerInt
{
public:
    explicit UsbActiveSessionHandler(UIDirector& director);
    void updateUi(int number) override;
    void enableUi(bool on) override;
    void updateDomain(int number) override;
    void updateProperty(int number) override;

    int validatePropertyValue(int number);
    // Switches redirection on or off on session number (nothing for -1 or where
    // USB is not supported) and keeps m_activeUsbSessionId in step.
    void enableSession(int number, bool on);
    // Switches redirection off on every session when this handler had it on.
    void disableAllSessions();

private:
    int m_activeUsbSessionId = -1;
};

} // namespace Receiver
