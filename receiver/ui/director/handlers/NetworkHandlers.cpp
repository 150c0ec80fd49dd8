// The Network tab: the three time-outs (milliseconds in the settings, seconds in
// the panel) and their group.
#include "NetworkDisconnectWarningGuiHandler.h"
#include "NetworkTimeoutDialogHandler.h"
#include "NetworkTimeoutErrorHandler.h"
#include "NetworkTimeoutIsMutableHandler.h"
#include "NetworkTimeoutWarningHandler.h"

#include "HandlerSupport.h"
#include "IReceiverSession.h"
#include "SettingKeys.h"
#include "UIDirector.h"

namespace Receiver {

using namespace HandlerSupport;
using Panel = VrxMainUI;

NetworkTimeoutIsMutableHandler::NetworkTimeoutIsMutableHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void NetworkTimeoutIsMutableHandler::enableUi(bool on)
{
    // During a connection the call is dropped, not queued, so the group changes only at a later
    // call made with no session connected.
    if (!m_director.isConnected())
        panel(m_director).enableNetworkTimeout(on);
}

// The key is kept as a bare pointer, so its text must outlive the handler.
NetworkTimeoutHandler::NetworkTimeoutHandler(UIDirector& director, const char* key, Show show,
                                             Enable enable, SessionStep sessionStep)
    : UIDirectorHandlerInt(director), m_key(key), m_show(show), m_enable(enable),
      m_sessionStep(sessionStep)
{}

// Integer division drops the remainder: 2500 is shown as 2, and 999 as 0.
void NetworkTimeoutHandler::updateUi(int milliseconds)
{
    (panel(m_director).*m_show)(milliseconds / 1000);
}

void NetworkTimeoutHandler::enableUi(bool on)
{
    // Both conditions gate enabling and disabling alike; if either fails, the box keeps its state.
    if (!m_director.isConnected() && boolSetting(Keys::NetworkTimeoutIsMutable, true))
        (panel(m_director).*m_enable)(on);
}

void NetworkTimeoutHandler::updateDomain(int milliseconds)
{
    // A time-out without a session step stops here, because calling through a null member pointer
    // is undefined.
    if (!m_sessionStep)
        return;
    // Sessions receive the setting's milliseconds, not the panel's seconds, and those not yet
    // connected are included.
    forEachSession(m_director,
                   [this, milliseconds](IReceiverSession& s) { (s.*m_sessionStep)(milliseconds); });
}

void NetworkTimeoutHandler::updateProperty(int seconds)
{
    // The argument is in seconds, unlike in updateUi and updateDomain, so 30 is stored as 30000. A
    // stored 2500 shown as 2 becomes 2000 if the widget's value is written back.
    writeSetting(m_key, seconds * 1000);
}

NetworkTimeoutErrorHandler::NetworkTimeoutErrorHandler(UIDirector& director)
    : NetworkTimeoutHandler(director, Keys::NetworkTimeoutError, &Panel::setNetworkErrorTimeout,
                            &Panel::enableNetworkErrorTimeout, &IReceiverSession::setErrorTimeout)
{}

NetworkTimeoutWarningHandler::NetworkTimeoutWarningHandler(UIDirector& director)
    : NetworkTimeoutHandler(director, Keys::NetworkTimeoutWarning, &Panel::setNetworkWarningTimeout,
                            &Panel::enableNetworkWarningTimeout, &IReceiverSession::setWarnTimeout)
{}

// The null session step makes updateDomain return at once, so a new value is shown and stored but
// sent to no session.
NetworkTimeoutDialogHandler::NetworkTimeoutDialogHandler(UIDirector& director)
    : NetworkTimeoutHandler(director, Keys::NetworkTimeoutDialog, &Panel::setNetworkDialogTimeout,
                            &Panel::enableNetworkDialogTimeout, nullptr)
{}

// No step is overridden, so this class adds no behaviour to its base.
NetworkDisconnectWarningGuiHandler::NetworkDisconnectWarningGuiHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

} // namespace Receiver
