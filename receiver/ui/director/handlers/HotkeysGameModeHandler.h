#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// Hotkeys.IsGameModeEnabled: game mode allowed in every display view (a view in
// game mode leaves it when it is switched off).
class HotkeysGameModeHandler final : public UIDirectorHandlerBool
{
public:
    explicit HotkeysGameModeHandler(UIDirector& director);
    void updateDomain(bool on) override;
    void updateProperty(bool on) override { writeValue(on); }
};

} // namespace Receiver
