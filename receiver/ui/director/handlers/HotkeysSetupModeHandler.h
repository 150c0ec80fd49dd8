#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// Hotkeys.IsSetupModeEnabled: written as given; the display views read it when
// Setup Mode is entered.
class HotkeysSetupModeHandler final : public UIDirectorHandlerBool
{
public:
    explicit HotkeysSetupModeHandler(UIDirector& director);
    void updateProperty(bool on) override { HandlerSupport::writeSetting(Keys::HotkeysIsSetupModeEnabled, on); }
};

} // namespace Receiver
