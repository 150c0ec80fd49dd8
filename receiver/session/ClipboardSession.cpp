/*
 * Creates the session's clipboard channel and registers its device with the process-wide clipboard
 * manager. Enabling acts on this channel's device, while the format filter goes through the shared
 * manager.
 */
#include "ClipboardSession.h"

#include "ClipboardManager.h"
#include "DeviceChannel.h"

namespace Receiver {

ClipboardSession::ClipboardSession(IReceiverSession& session) : m_session(session)
{
    m_deviceSession = createDeviceChannel(
        session,
        [](ZyrCore::ReceiverSessionIce& factory) {
            // Registration is part of the callback, so a failure in the manager surfaces at the
            // same place as a failed device creation. The device is added before clipboard events
            // are switched on.
            const ZyrClipboard::ClipboardDeviceSessionIcePtr device = factory.createClipboardDevice();
            ZyrClipboard::ClipboardManager* manager = ZyrClipboard::ClipboardManager::Instance();
            manager->addClipboard(device, ZyrClipboard::CpbTypeLocal);
            manager->enableClipboardEvents(true);
            return device;
        },
        "ClipboardSession::ClipboardSession() Exception creating clipboard session. ");
}

ClipboardSession::~ClipboardSession()
{
    removeDeviceChannel(m_session, m_deviceSession,
                        "ClipboardSession::~ClipboardSession() Exception removing clipboard session. ");
    m_deviceSession = nullptr;
}

bool ClipboardSession::isSupported()
{
    return ZyrClipboard::ClipboardDeviceSessionIce::isSupported();
}

void ClipboardSession::setEnable(bool on)
{
    switchDeviceChannel(m_deviceSession, on);
}

void ClipboardSession::setFormatFilterString(std::string filter)
{
    ZyrClipboard::ClipboardManager::Instance()->slotSetFilter(filter, "none");
}

} // namespace Receiver
