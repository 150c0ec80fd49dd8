/*
 * Ties one microphone session to the shared recorder subsystem and forwards its stream calls to
 * the sender's Ice object. Enabling puts the listener into the subsystem, and captured audio then
 * comes back through the listener into the stream methods. These go through send, which checks the
 * session's flags under the session lock, makes the one-way call and records a failure. The lock
 * is released before the subsystem is called.
 */
#include "VirtualAudioDeviceSessionIce.h"

#include "Logger.h"
#include "QtString.h"
#include "SystemSoftwareInfo.h"
#include "VirtualAudioDeviceSessionIceImpl.h"

#include <PhysicalAudioDeviceSessionIceIntf.h>

#include <Ice/Ice.h>

#include <memory>

namespace ZyrAudio {

// Built during static initialization and shared by all sessions of the process.
RecorderSubsystemPtr VirtualAudioDeviceSessionIce::m_recorderSubsystem = std::make_shared<RecorderSubsystem>();

VirtualAudioDeviceSessionIcePtr VirtualAudioDeviceSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                                     const Ice::ObjectAdapterPtr& adapter,
                                                                     RecordMode mode)
{
    VirtualAudioDeviceSessionIcePtr session = new VirtualAudioDeviceSessionIce(communicator, adapter, mode);
    // Done after construction because the servant takes a counted handle to the session. Inside
    // the constructor no other handle exists yet, so releasing a temporary one there would delete
    // the half-built object.
    session->setServant(new VirtualAudioDeviceSessionIceImpl(session));
    return session;
}

// The listener gets a plain reference, which does not keep the session alive, so the destructor
// must take the listener out of the subsystem before the session is gone.
VirtualAudioDeviceSessionIce::VirtualAudioDeviceSessionIce(const Ice::CommunicatorPtr& communicator,
                                                           const Ice::ObjectAdapterPtr& adapter, RecordMode mode)
    : DeviceSessionIce(communicator, adapter),
      m_recordMode(mode),
      m_listener(std::make_shared<SessionAudioListener>(*this))
{
    m_isEnabled = false;
}

VirtualAudioDeviceSessionIce::~VirtualAudioDeviceSessionIce()
{
    // A failed disconnect is only logged, so that leaving the subsystem and closing the stream
    // still follow.
    try {
        if (isAlive()) {
            DeviceSessionIce::disconnect();
            IceUtil::RecMutex::Lock lock(m_mutex);
            m_isAlive = false;
        }
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("VirtualAudioDeviceSessionIce::~VirtualAudioDeviceSessionIce: " << e);
    }
    // Leaving a capture whose thread never started throws (it cannot be
    // joined); out of a destructor that would end the process.
    try {
        m_recorderSubsystem->removeAudioListener(m_listener);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("VirtualAudioDeviceSessionIce::~VirtualAudioDeviceSessionIce: " << e);
    }
    // Comes after the removal, when the capture should no longer be using the listener. If
    // m_isAlive is already cleared, closeStream goes out only while m_isConnected still holds.
    m_listener->closeAudioStream();
    m_listener.reset();
}

bool VirtualAudioDeviceSessionIce::isSupported()
{
    const std::unique_ptr<ZyrUtilities::SystemSoftwareInfo> info(new ZyrUtilities::LinuxSystemSoftwareInfo);
    if (info->isLinux())
        return false;
    return !info->isWindowsVistaOrLater();
}

void VirtualAudioDeviceSessionIce::setRecorderFormat(std::int16_t channels, std::int16_t bitsPerSample,
                                                     std::int32_t samplesPerSec)
{
    // Does not depend on the enabled flag: a format requested while disabled is kept by the
    // listener for later blocks.
    m_listener->setRecorderFormat(channels, bitsPerSample, samplesPerSec);
}

void VirtualAudioDeviceSessionIce::enable()
{
    {
        IceUtil::RecMutex::Lock lock(m_mutex);
        if (m_isEnabled) {
            ZLOG_ERROR("VirtualAudioDeviceSessionIce::enable - already enabled");
            return;
        }
        // Set before joining, since a stream call arriving during or right after the join would
        // otherwise be dropped by send. The lock ends with this block; holding it while entering
        // the subsystem would reverse the lock order and could deadlock with the capture thread.
        m_isEnabled = true;
    }
    m_recorderSubsystem->addAudioListener(m_listener, m_recordMode);
}

void VirtualAudioDeviceSessionIce::disable()
{
    {
        IceUtil::RecMutex::Lock lock(m_mutex);
        if (!m_isEnabled)
            return;
        // Cleared before leaving, so further audio is dropped at once, while pauseStream still
        // passes because its guard ignores this flag.
        m_isEnabled = false;
    }
    try {
        m_recorderSubsystem->removeAudioListener(m_listener);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("VirtualAudioDeviceSessionIce::disable: " << e);
    }
}

template <class Call> void VirtualAudioDeviceSessionIce::send(const char* operation, Guard guard, Call call)
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    // After a failed call on a connected session m_isAlive is false, so an append is dropped but a
    // close still passes.
    const bool allowed = guard == WhileEnabled  ? m_isConnected && m_isEnabled && m_isAlive
                         : guard == WhilePaired ? m_isConnected && m_isAlive
                                                : m_isConnected || m_isAlive;
    if (!allowed)
        return;
    try {
        // The cast is unchecked because a checked one may ask the remote object for its type, and
        // a one-way proxy cannot bring back a reply.
        call(PhysicalAudioDeviceSessionIceIntfPrx::uncheckedCast(m_remoteOnewayPrx));
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("VirtualAudioDeviceSessionIce::" << operation << ": " << e);
        m_isAlive = false;
    }
}

void VirtualAudioDeviceSessionIce::openStream(std::int16_t channels, std::int16_t bitsPerSample,
                                              std::int32_t samplesPerSec)
{
    // Capturing by reference is sound because send runs the callback before it returns and does
    // not store it.
    send("openStream", WhileEnabled, [&](const PhysicalAudioDeviceSessionIceIntfPrx& sender) {
        sender->openStream(channels, bitsPerSample, samplesPerSec);
    });
}

void VirtualAudioDeviceSessionIce::startStream()
{
    send("startStream", WhileEnabled,
         [](const PhysicalAudioDeviceSessionIceIntfPrx& sender) { sender->startStream(); });
}

void VirtualAudioDeviceSessionIce::appendToStream(const std::vector<std::uint8_t>& data)
{
    send("appendToStream", WhileEnabled, [&](const PhysicalAudioDeviceSessionIceIntfPrx& sender) {
        // Built inside the callback, so a block stopped by the guard is not copied.
        const Ice::ByteSeq bytes(data);
        sender->appendToStream(bytes);
    });
}

void VirtualAudioDeviceSessionIce::setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample,
                                                   std::int32_t samplesPerSec)
{
    send("setStreamFormat", WhileEnabled, [&](const PhysicalAudioDeviceSessionIceIntfPrx& sender) {
        sender->setStreamFormat(channels, bitsPerSample, samplesPerSec);
    });
}

void VirtualAudioDeviceSessionIce::pauseStream()
{
    send("pauseStream", WhilePaired,
         [](const PhysicalAudioDeviceSessionIceIntfPrx& sender) { sender->pauseStream(); });
}

void VirtualAudioDeviceSessionIce::closeStream()
{
    send("closeStream", WhilePairedOrAlive,
         [](const PhysicalAudioDeviceSessionIceIntfPrx& sender) { sender->closeStream(); });
}

void VirtualAudioDeviceSessionIce::setStreamVolume(double volume)
{
    // A volume set while the session is disabled is dropped here and not sent later.
    send("setStreamVolume", WhileEnabled,
         [volume](const PhysicalAudioDeviceSessionIceIntfPrx& sender) { sender->setStreamVolume(volume); });
}

} // namespace ZyrAudio
