/*
 * Holds a microphone channel from construction to destruction; the DeviceChannel helpers make,
 * switch and remove it, and the lambda passed in picks the factory call that makes the device.
 */
#include "MicSession.h"

#include "DeviceChannel.h"

namespace Receiver {

MicSession::MicSession(IReceiverSession& session) : QObject(nullptr), m_session(session)
{
    m_deviceSession = createDeviceChannel(
        session, [](ZyrCore::ReceiverSessionIce& factory) { return factory.createVirtualMicDevice(); },
        "MicSession::MicSession() Exception creating audio session. ");
}

MicSession::~MicSession()
{
    removeDeviceChannel(m_session, m_deviceSession, "MicSession::~MicSession() Exception removing audio session. ");
    m_deviceSession = nullptr;
}

bool MicSession::isSupported()
{
    // Static, so callers can ask before making a session.
    return ZyrAudio::VirtualAudioDeviceSessionIce::isSupported();
}

void MicSession::setEnable(bool on)
{
    switchDeviceChannel(m_deviceSession, on);
}

} // namespace Receiver
