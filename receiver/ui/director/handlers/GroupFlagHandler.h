#pragma once

#include "HandlerSupport.h"
#include "VrxMainUI.h"
#include "UIDirectorHandler.h"

#include <functional>

namespace Receiver {

// A group's ".IsMutable" flag: enables or disables the group's widgets (a whole
// tab page or group box) as the flag says, or disables them where the group's
// channel is not supported. GUI thread only; owned by the UI director.
class GroupFlagHandler : public UIDirectorHandlerBool
{
public:
    using Enable = void (VrxMainUI::*)(bool);

    // isSupported: null for a group without a channel.
    GroupFlagHandler(UIDirector& director, Enable enable, bool (*isSupported)() = nullptr);

    void enableUi(bool on) override;

private:
    Enable m_enable;
    bool (*m_isSupported)();
};

} // namespace Receiver
