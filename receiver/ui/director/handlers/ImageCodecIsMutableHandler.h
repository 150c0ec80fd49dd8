#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// ImageCodec.IsMutable: the codec controls of every session window's toolbar and
// of the panel's General tab (the settings' own flags are not consulted).
class ImageCodecIsMutableHandler final : public UIDirectorHandlerBool
{
public:
    explicit ImageCodecIsMutableHandler(UIDirector& director);
    void enableUi(bool on) override;
};

} // namespace Receiver
