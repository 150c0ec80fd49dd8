#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// Mic.IsEnabled: the microphone mute button (its inverse); every microphone
// channel on or off.
class MicIsEnabledHandler final : public UIDirectorHandlerBool
{
public:
    explicit MicIsEnabledHandler(UIDirector& director);
    void updateUi(bool on) override;
    void enableUi(bool on) override;
    void updateDomain(bool on) override;
    void updateProperty(bool muted) override { HandlerSupport::writeSetting(Keys::MicIsEnabled, !muted); }
};

} // namespace Receiver
