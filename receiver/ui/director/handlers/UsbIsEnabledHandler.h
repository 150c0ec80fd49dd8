#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// Usb.IsEnabled: the USB tab's box; redirection on or off for one session, chosen
// by the run mode: session 0 in the plain mode; Usb.ActiveSession (negative as 0)
// in the directory, enterprise and embedded modes, capped at the last activated
// session except when embedded.
class UsbIsEnabledHandler final : public UIDirectorHandlerBool
{
public:
    explicit UsbIsEnabledHandler(UIDirector& director);
    void updateUi(bool on) override;
    void enableUi(bool on) override;
    void updateDomain(bool on) override;
    void updateProperty(bool on) override { HandlerSupport::writeSetting(Keys::UsbIsEnabled, on); }
};

} // namespace Receiver
