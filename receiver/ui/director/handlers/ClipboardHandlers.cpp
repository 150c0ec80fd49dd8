// The Clipboard tab and the clipboard channels.
#include "ClipboardFilterStringHandler.h"
#include "ClipboardIsEnabledHandler.h"
#include "ClipboardIsMutableHandler.h"

#include "ClipboardSession.h"
#include "HandlerSupport.h"
#include "VrxMainUI.h"
#include "SettingKeys.h"
#include "UIDirector.h"

namespace Receiver {

using namespace HandlerSupport;

// Passing isSupported makes GroupFlagHandler::enableUi disable the controls on an unsupported
// platform, whatever the flag says.
ClipboardIsMutableHandler::ClipboardIsMutableHandler(UIDirector& director)
    : GroupFlagHandler(director, &VrxMainUI::enableClipboardControls,
                       &ClipboardSession::isSupported)
{}

ClipboardIsEnabledHandler::ClipboardIsEnabledHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void ClipboardIsEnabledHandler::updateUi(bool on)
{
    // Where sharing is unsupported, a stored true still shows as an unchecked box; the setting
    // itself is not changed here.
    panel(m_director).setClipboardIsEnabled(ClipboardSession::isSupported() && on);
}

void ClipboardIsEnabledHandler::enableUi(bool on)
{
    // While Clipboard.IsMutable is false the lambda is not called on a supported platform, so this
    // item's own flag cannot re-enable a box inside a disabled group.
    VrxMainUI& controls = panel(m_director);
    enableChannelItem(
        ClipboardSession::isSupported(), Keys::ClipboardIsMutable,
        [&controls](bool enabled) { controls.enableClipboardIsEnabled(enabled); }, on);
}

void ClipboardIsEnabledHandler::updateDomain(bool on)
{
    forEachClipboard(m_director, [on](ClipboardSession& clipboard) {
        clipboard.setEnable(on);
    });
}

ClipboardFilterStringHandler::ClipboardFilterStringHandler(UIDirector& director)
    : UIDirectorHandlerString(director)
{}

void ClipboardFilterStringHandler::updateDomain(QString filter)
{
    // Converted once for the whole walk. Capturing text by reference works because
    // forEachClipboard runs its steps before it returns.
    const std::string text = filter.toUtf8().toStdString();
    forEachClipboard(m_director, [&text](ClipboardSession& clipboard) {
        clipboard.setFormatFilterString(text);
    });
}

} // namespace Receiver
