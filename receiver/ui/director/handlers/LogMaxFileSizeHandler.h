#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// Log.MaxFileSize (kilobytes): the Logging tab's size box; restorable to its
// default. The logging manager follows the setting itself.
class LogMaxFileSizeHandler final : public PanelItemHandler<UIDirectorHandlerInt, int>
{
public:
    explicit LogMaxFileSizeHandler(UIDirector& director);
};

} // namespace Receiver
