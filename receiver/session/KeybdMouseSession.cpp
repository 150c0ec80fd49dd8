/*
 * Opens the keyboard and mouse channel at construction, switches it on request and removes it at
 * destruction, all through the shared DeviceChannel helpers.
 */
#include "KeybdMouseSession.h"

#include "DeviceChannel.h"

namespace Receiver {

KeybdMouseSession::KeybdMouseSession(IReceiverSession& session) : QObject(nullptr), m_session(session)
{
    m_deviceSession = createDeviceChannel(
        session, [](ZyrCore::ReceiverSessionIce& factory) { return factory.createKeybdMouseDevice(); },
        "KeybdMouseSession::KeybdMouseSession() Exception creating keybdMouse session. ");
}

KeybdMouseSession::~KeybdMouseSession()
{
    removeDeviceChannel(m_session, m_deviceSession,
                        "KeybdMouseSession::~KeybdMouseSession() Exception removing keybdMouse session. ");
    // Drops this object's reference; a caller of getKeybdMouseSession may still hold its own.
    m_deviceSession = nullptr;
}

void KeybdMouseSession::enable(bool on)
{
    switchDeviceChannel(m_deviceSession, on);
}

} // namespace Receiver
