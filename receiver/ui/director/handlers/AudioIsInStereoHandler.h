#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// Audio.IsInStereo: the Audio tab's stereo box; every speaker channel's channel
// count.
class AudioIsInStereoHandler final : public UIDirectorHandlerBool
{
public:
    explicit AudioIsInStereoHandler(UIDirector& director);
    void updateUi(bool on) override;
    void enableUi(bool on) override;
    void updateDomain(bool on) override;
    void updateProperty(bool on) override { HandlerSupport::writeSetting(Keys::AudioIsInStereo, on); }
};

} // namespace Receiver
