#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// Hotkeys.IsGameModeEnabled: game mode allowed in every display view (a view in
// game mode leaves it when it is switched off).
class HotkeysGameModeHandler final : public UIDirectorHandlerBool
{
public:
    explicit HotkeysGameModeHandler(UIDirector& director);
    void updateDomain(bool on) override;
    void updateProperty(bool on) override { HandlerSupport::writeSetting(Keys::HotkeysIsGameModeEnabled, on); }
};

} // namespace Receiver
