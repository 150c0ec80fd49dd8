#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// Audio.IsEnabled: the playback mute button (its inverse: muted when false, and
// muted where audio output is not supported); the speaker channels on or off, by
// the focus when audio follows the focused window.
class AudioIsEnabledHandler final : public UIDirectorHandlerBool
{
public:
    explicit AudioIsEnabledHandler(UIDirector& director);
    void updateUi(bool on) override;
    void enableUi(bool on) override;
    void updateDomain(bool on) override;
    // muted: true when the button says muted.
    void updateProperty(bool muted) override { HandlerSupport::writeSetting(Keys::AudioIsEnabled, !muted); }
};

} // namespace Receiver
