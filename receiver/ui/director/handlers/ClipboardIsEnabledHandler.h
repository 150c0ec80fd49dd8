#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// Clipboard.IsEnabled: the Clipboard tab's box (unchecked and disabled where
// clipboard sharing is not supported); every clipboard channel on or off.
class ClipboardIsEnabledHandler final : public UIDirectorHandlerBool
{
public:
    explicit ClipboardIsEnabledHandler(UIDirector& director);
    void updateUi(bool on) override;
    void enableUi(bool on) override;
    void updateDomain(bool on) override;
    void updateProperty(bool on) override { HandlerSupport::writeSetting(Keys::ClipboardIsEnabled, on); }
};

} // namespace Receiver
