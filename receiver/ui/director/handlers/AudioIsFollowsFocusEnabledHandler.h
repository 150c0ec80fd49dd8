#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// Audio.IsFollowsFocusEnabled: the Audio tab's follows-focus box (usable with two
// sessions or more); when on, only the speaker channel of the focused window's
// session plays.
class AudioIsFollowsFocusEnabledHandler final : public UIDirectorHandlerBool
{
public:
    explicit AudioIsFollowsFocusEnabledHandler(UIDirector& director);
    void updateUi(bool on) override;
    void enableUi(bool on) override;
    void updateDomain(bool on) override;
    void updateProperty(bool on) override { HandlerSupport::writeSetting(Keys::AudioIsFollowsFocusEnabled, on); }
};

} // namespace Receiver
