#pragma once

#include "VrxMainUI.h"
#include "UIDirectorHandler.h"

namespace Receiver {

class IReceiverSession;

// One network time-out: the setting holds milliseconds, the panel whole seconds
// (shown as the setting / 1000, written back as the widget's value x 1000). Its
// widget follows its flag only while no session is connected and the group flag
// Network.Timeout.IsMutable is true; otherwise it keeps its state. The value goes
// to every session, connected or not, when the time-out has a session step.
// GUI thread only; owned by the UI director.
class NetworkTimeoutHandler : public UIDirectorHandlerInt
{
public:
    using Show = void (VrxMainUI::*)(int);
    using Enable = void (VrxMainUI::*)(bool);
    using SessionStep = void (IReceiverSession::*)(int);

    // sessionStep: null for a time-out that is read where it is used.
    NetworkTimeoutHandler(UIDirector& director, const char* key, Show show, Enable enable,
                          SessionStep sessionStep);

    void updateUi(int milliseconds) override;
    void enableUi(bool on) override;
    void updateDomain(int milliseconds) override;
    // seconds x 1000.
    void updateProperty(int seconds) override;

private:
    const char* m_key;
    Show m_show;
    Enable m_enable;
    SessionStep m_sessionStep;
};

} // namespace Receiver
