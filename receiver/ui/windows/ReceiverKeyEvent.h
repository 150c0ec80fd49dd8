#pragma once

#include <cstdint>

namespace Receiver {

// One raw key event as the Setup Mode sequence editor sees it: which of the
// seven keys a sequence may use (Shift, Ctrl and Alt on either side, Space),
// pressed or released.
struct ReceiverKeyEvent
{
    enum Key : std::int32_t {
        Other = -1,
        LeftShift = 0,
        RightShift = 1,
        Space = 2,
        LeftCtrl = 4,
        RightCtrl = 5,
        LeftAlt = 6,
        RightAlt = 7,
    };

    std::int32_t key = Other;
    bool down = false;
    // True when the key is none of the seven.
    bool invalid = true;
};

} // namespace Receiver
