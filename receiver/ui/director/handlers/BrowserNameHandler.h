#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// Browser.Name: checks the browser against the help viewer and gives the panel's
// help viewer the browser to start: the named one, or the default one after an
// ERROR entry and message 26 (and message 25 when no browser is found at all).
// The setting keeps its text.
class BrowserNameHandler final : public UIDirectorHandlerString
{
    Q_OBJECT

public:
    explicit BrowserNameHandler(UIDirector& director);
    void updateUi(QString browser) override;
    // Written without notification: no check follows.
    void updateProperty(QString browser) override { HandlerSupport::writeSetting(Keys::BrowserName, browser, true); }

public slots:
    // Checks the stored browser once more.
    void slotBrowserNameUiHandler();
};

} // namespace Receiver
