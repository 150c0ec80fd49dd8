#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// Audio.Quality: the Audio tab's quality combo (0, 1, 2 for 11025, 22050 and
// 44100 samples per second); every speaker channel's rate.
class AudioQualityHandler final : public UIDirectorHandlerInt
{
public:
    explicit AudioQualityHandler(UIDirector& director);
    void updateUi(int index) override;
    void enableUi(bool on) override;
    void updateDomain(int index) override;
    void updateProperty(int index) override { HandlerSupport::writeSetting(Keys::AudioQuality, index); }
};

} // namespace Receiver
