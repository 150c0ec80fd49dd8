#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// Network.Timeout.IsMutable: the Network tab's time-out group, enabled or disabled
// only while no session is connected (then it keeps the state it had).
class NetworkTimeoutIsMutableHandler final : public UIDirectorHandlerBool
{
public:
    explicit NetworkTimeoutIsMutableHandler(UIDirector& director);
    void enableUi(bool on) override;
};

} // namespace Receiver
