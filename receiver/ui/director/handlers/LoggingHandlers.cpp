// The Logging and Statistics tabs. The logging manager follows the Log settings
// itself; these handlers show them and write them.
#include "LogFilenameHandler.h"
#include "LogIsFileLoggerEnabledHandler.h"
#include "LogIsMutableHandler.h"
#include "LogLevelHandler.h"
#include "LogMaxFileSizeHandler.h"
#include "StatsIsColorizerEnabledHandler.h"
#include "StatsIsMutableHandler.h"

#include "DisplayView.h"
#include "SettingKeys.h"
#include "UIDirector.h"

namespace Receiver {

using Panel = VrxMainUI;

LogIsMutableHandler::LogIsMutableHandler(UIDirector& director)
    : GroupFlagHandler(director, &Panel::enableLoggingControls)
{}

// The final true lets the restore-defaults button act on this item: the default is read from the
// setting and sent through uiHandler, and nothing happens if the setting is not found.
LogIsFileLoggerEnabledHandler::LogIsFileLoggerEnabledHandler(UIDirector& director)
    : PanelItemHandler(director, Keys::LogIsFileLoggerEnabled, &Panel::setFileLogging,
                       &Panel::enableFileLogging, Keys::LogIsMutable, true)
{}

LogFilenameHandler::LogFilenameHandler(UIDirector& director)
    : PanelItemHandler(director, Keys::LogFilename, &Panel::setLogFilename,
                       &Panel::enableLogFilename, Keys::LogIsMutable, true)
{}

// The number goes to the panel and back to the setting without scaling, so a stored 512 is handed
// over as 512.
LogMaxFileSizeHandler::LogMaxFileSizeHandler(UIDirector& director)
    : PanelItemHandler(director, Keys::LogMaxFileSize, &Panel::setMaxLogFileSize,
                       &Panel::enableMaxLogFileSize, Keys::LogIsMutable, true)
{}

// The level is handled as text, so the panel step receives the setting's string and not a number.
LogLevelHandler::LogLevelHandler(UIDirector& director)
    : PanelItemHandler(director, Keys::LogLevel, &Panel::setLogLevel, &Panel::enableLogLevel,
                       Keys::LogIsMutable, true)
{}

// The Statistics tab has its own group flag, so locking the Log group leaves the colorizer box
// unaffected.
StatsIsMutableHandler::StatsIsMutableHandler(UIDirector& director)
    : GroupFlagHandler(director, &Panel::enableStatsControls)
{}

// No restore argument is given, unlike the four Log items above, so a request to restore defaults
// leaves this setting alone.
StatsIsColorizerEnabledHandler::StatsIsColorizerEnabledHandler(UIDirector& director)
    : PanelSwitchHandler(director, Keys::StatsIsColorizerEnabled, &Panel::setColorizer,
                         &Panel::enableColorizer, Keys::StatsIsMutable)
{}

void StatsIsColorizerEnabledHandler::updateDomain(bool on)
{
    // This is the one handler here with a live step of its own: the views are told directly.
    HandlerSupport::forEachView(m_director, [on](DisplayView& view) { view.enableColorizer(on); });
}

} // namespace Receiver
