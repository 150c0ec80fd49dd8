#pragma once

#include "PanelItemHandler.h"

namespace Receiver {

// Log.Filename: the Logging tab's file name; restorable to its default. The
// logging manager follows the setting itself.
class LogFilenameHandler final : public PanelItemHandler<UIDirectorHandlerString, QString>
{
public:
    explicit LogFilenameHandler(UIDirector& director);
};

} // namespace Receiver
