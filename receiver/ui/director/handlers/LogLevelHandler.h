#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// Log.Level: the Logging tab's level box; restorable to its default. The logging
// manager follows the setting itself.
class LogLevelHandler final : public PanelItemHandler<UIDirectorHandlerString, QString>
{
public:
    explicit LogLevelHandler(UIDirector& director);
};

} // namespace Receiver
