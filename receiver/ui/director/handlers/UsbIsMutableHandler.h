#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// Usb.IsMutable: both USB controls, disabled while any session is connected or
// where USB redirection is not supported.
class UsbIsMutableHandler final : public UIDirectorHandlerBool
{
public:
    explicit UsbIsMutableHandler(UIDirector& director);
    void enableUi(bool on) override;
};

} // namespace Receiver
