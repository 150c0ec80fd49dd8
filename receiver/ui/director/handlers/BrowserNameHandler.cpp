/*
 * Tries a browser name in a temporary help viewer and hands the viewer name that results to the
 * control panel. updateUi is the path for a given name, and slotBrowserNameUiHandler sends the
 * stored text down the same path. When a name fails, the default setting is put into the same help
 * object, so the name read from it at the end is that of the last browser tried.
 */
#include "BrowserNameHandler.h"

#include "Error.h"
#include "FileViewer.h"
#include "FileViewerException.h"
#include "HandlerSupport.h"
#include "HelpViewer.h"
#include "VrxMainUI.h"
#include "Logger.h"
#include "QtString.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UIDirector.h"

#include <memory>

namespace Receiver {

using namespace HandlerSupport;
using ZyrUtilities::FileNotFoundException;
using ZyrUtilities::FileViewerNotFoundException;
using ZyrUtilities::HelpViewerFactory;

namespace {

// Gives help a file viewer for browser.
void useBrowser(ZyrUtilities::HelpViewer& help, const QString& browser)
{
    const std::unique_ptr<ZyrUtilities::FileViewer> viewer(
        ZyrUtilities::Singleton<HelpViewerFactory>::Instance()->createFileViewer(browser));
    help.setViewer(*viewer);
}

// Whether help finds its viewer program; a missing help file does not count.
bool findsViewer(const ZyrUtilities::HelpViewer& help)
{
    // A missing help file is swallowed and falls through to true, since only the viewer program is
    // being tested. Exceptions of other kinds leave this function and reach the caller.
    try {
        help.validate();
    } catch (const FileNotFoundException&) {
    } catch (const FileViewerNotFoundException&) {
        return false;
    }
    return true;
}

} // namespace

BrowserNameHandler::BrowserNameHandler(UIDirector& director)
    : UIDirectorHandlerString(director)
{}

void BrowserNameHandler::updateUi(QString browser)
{
    const std::unique_ptr<ZyrUtilities::HelpViewer> help(
        ZyrUtilities::Singleton<HelpViewerFactory>::Instance()->createHelpViewer());
    useBrowser(*help, browser);
    // An empty name skips the fallback and both messages, even when no viewer is found for it.
    if (!findsViewer(*help) && !browser.isEmpty()) {
        ZLOG_ERROR("BrowserNameHandler::udpateUi: invalid browser filename specified: " << browser);
        useBrowser(*help, defaultTextSetting(Keys::BrowserName));
        ZLOG_ERROR("    using default browser: " << help->getViewerName());
        Error::error(Error::InvalidBrowser, nullptr, true);
        // This second check is on the default browser. Its failure only adds a log entry and a
        // message; the panel is still given a name below.
        if (!findsViewer(*help)) {
            ZLOG_ERROR("    unable to determine suitable help viewer");
            Error::error(Error::BrowserNotFound, nullptr, true);
        }
    }
    panel(m_director).setBrowserName(help->getViewerName());
}

void BrowserNameHandler::slotBrowserNameUiHandler()
{
    // The setting is read inside the step, so the check uses the text stored when the step runs.
    ZyrUtilities::runHandlerStep(*this, "slotBrowserNameUiHandler", UserProperties::fullName(Keys::BrowserName),
                                 [this] { updateUi(textSetting(Keys::BrowserName)); });
}

} // namespace Receiver
