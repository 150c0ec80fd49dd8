#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// Log.IsFileLoggerEnabled: the Logging tab's file-logging box; restorable to its
// default. The logging manager follows the setting itself.
class LogIsFileLoggerEnabledHandler final : public PanelItemHandler<UIDirectorHandlerBool, bool>
{
public:
    explicit LogIsFileLoggerEnabledHandler(UIDirector& director);
};

} // namespace Receiver
