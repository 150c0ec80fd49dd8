#pragma once

#include "HandlerSupport.h"
#include "UIDirectorHandler.h"

namespace Receiver {

class DisplayViewWindow;

// A switch of every session window (its toolbar, borders or snapping): updateUi
// applies the value to every window, enableUi enables the windows' button for
// it (when it has one), updateProperty writes the value. GUI thread only; owned
// by the UI director.
class WindowSwitchHandler : public UIDirectorHandlerBool
{
public:
    using Apply = void (DisplayViewWindow::*)(bool);

    // enableButton: null for a switch without a button.
    WindowSwitchHandler(UIDirector& director, const char* key, Apply apply, Apply enableButton);

    void updateUi(bool on) override;
    void enableUi(bool on) override;
    void updateProperty(bool on) override { HandlerSupport::writeSetting(m_key, on); }

private:
    const char* m_key;
    Apply m_apply;
    Apply m_enableButton;
};

} // namespace Receiver
