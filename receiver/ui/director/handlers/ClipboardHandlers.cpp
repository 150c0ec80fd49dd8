// The Clipboard tab and the clipboard channels.
#include "ClipboardFilterStringHandler.h"
#include "ClipboardIsEnabledHandler.h"
#include "ClipboardIsMutableHandler.h"

#include "ChannelWrappers.h"
#include "HandlerSupport.h"
#include "IControlPanelSettings.h"
#include "SettingKeys.h"
#include "UIDirector.h"

namespace Receiver {

using namespace HandlerSupport;

ClipboardIsMutableHandler::ClipboardIsMutableHandler(UIDirector& director)
    : GroupFlagHandler(director, &IControlPanelSettings::enableClipboardControls,
                       &ChannelWrappers::isClipboardSupported)
{}

ClipboardIsEnabledHandler::ClipboardIsEnabledHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void ClipboardIsEnabledHandler::updateUi(bool on)
{
    panel(m_director).setClipboardIsEnabled(ChannelWrappers::isClipboardSupported() && on);
}

void ClipboardIsEnabledHandler::enableUi(bool on)
{
    IControlPanelSettings& controls = panel(m_director);
    enableChannelItem(
        ChannelWrappers::isClipboardSupported(), Keys::ClipboardIsMutable,
        [&controls](bool enabled) { controls.enableClipboardIsEnabled(enabled); }, on);
}

void ClipboardIsEnabledHandler::updateDomain(bool on)
{
    forEachClipboard(m_director, [on](ClipboardSession& clipboard) {
        ChannelWrappers::enableClipboard(clipboard, on);
    });
}

ClipboardFilterStringHandler::ClipboardFilterStringHandler(UIDirector& director)
    : UIDirectorHandlerString(director)
{}

void ClipboardFilterStringHandler::updateDomain(QString filter)
{
    const std::string text = filter.toUtf8().toStdString();
    forEachClipboard(m_director, [&text](ClipboardSession& clipboard) {
        ChannelWrappers::setClipboardFilter(clipboard, text);
    });
}

} // namespace Receiver
