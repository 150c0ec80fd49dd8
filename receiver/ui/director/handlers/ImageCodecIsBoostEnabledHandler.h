#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// ImageCodec.IsBoostEnabled: every toolbar's boost button and the panel's box;
// every connected session's quality boost at its sender.
class ImageCodecIsBoostEnabledHandler final : public UIDirectorHandlerBool
{
public:
    explicit ImageCodecIsBoostEnabledHandler(UIDirector& director);
    void updateUi(bool on) override;
    void enableUi(bool on) override;
    void updateDomain(bool on) override;
    void updateProperty(bool on) override { HandlerSupport::writeSetting(Keys::ImageCodecIsBoostEnabled, on); }
};

} // namespace Receiver
