#include "PhysicalAudioDeviceSessionIce.h"

#include "DeviceSessionIceImpl.h"
#include "Logger.h"
#include "MasterVolume.h"
#include "QtString.h"
#include "ReceiverSessionException.h"
#include "ReceiverSessionIce.h"

#include <PhysicalAudioDeviceSessionIceIntf.h>
#include <VirtualAudioDeviceSessionIceIntf.h>

#include <Ice/Ice.h>
#include <jack/jack.h>

#include <mutex>

namespace ZyrAudio {

namespace {

// Servant of the speaker half: the sender's stream calls, accepted and dropped
// until the player lands.
class SpeakerServant final : public virtual PhysicalAudioDeviceSessionIceIntf, private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit SpeakerServant(const ZyrCore::SessionIntfPtr& session) : DeviceSessionIceImpl(session) {}

    void openStream(Ice::Short, Ice::Short, Ice::Int, const Ice::Current&) override {}
    void startStream(const Ice::Current&) override {}
    void appendToStream(const Ice::ByteSeq&, const Ice::Current&) override {}
    void setStreamFormat(Ice::Short, Ice::Short, Ice::Int, const Ice::Current&) override {}
    void pauseStream(const Ice::Current&) override {}
    void closeStream(const Ice::Current&) override {}
    void setStreamVolume(Ice::Double, const Ice::Current&) override {}
};

std::mutex& volumeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Under volumeMutex(): the mixer in use, null until first use.
std::unique_ptr<MasterVolume>& volumeStorage()
{
    static std::unique_ptr<MasterVolume> backend;
    return backend;
}

// Under volumeMutex(): the mixer, the ALSA one opened on first use.
std::unique_ptr<MasterVolume>& volumeBackend()
{
    std::unique_ptr<MasterVolume>& backend = volumeStorage();
    if (!backend)
        backend.reset(new AlsaMasterVolume);
    return backend;
}

} // namespace

PhysicalAudioDeviceSessionIcePtr PhysicalAudioDeviceSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                                       const Ice::ObjectAdapterPtr& adapter,
                                                                       PlayMode mode)
{
    PhysicalAudioDeviceSessionIcePtr session = new PhysicalAudioDeviceSessionIce(communicator, adapter, mode);
    session->setServant(new SpeakerServant(session));
    return session;
}

PhysicalAudioDeviceSessionIce::PhysicalAudioDeviceSessionIce(const Ice::CommunicatorPtr& communicator,
                                                             const Ice::ObjectAdapterPtr& adapter, PlayMode mode)
    : DeviceSessionIce(communicator, adapter), m_playMode(mode)
{
}

PhysicalAudioDeviceSessionIce::~PhysicalAudioDeviceSessionIce() = default;

namespace {

// The JACK library writes its complaints (such as "server is not running") to
// standard error; they belong in our log, where a missing server is expected.
void logJackMessage(const char* text)
{
    ZLOG_DEBUG("JACK: " << (text ? text : ""));
}

void routeJackMessagesToLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(logJackMessage);
        jack_set_info_function(logJackMessage);
    });
}

} // namespace

bool PhysicalAudioDeviceSessionIce::isSupported()
{
    routeJackMessagesToLog();
    jack_status_t status;
    jack_client_t* client = jack_client_open("testClient", JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

void PhysicalAudioDeviceSessionIce::setRecorderFormat(short channels, short bitsPerSample, int samplesPerSec)
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    if (!m_isConnected)
        return;
    try {
        VirtualAudioDeviceSessionIceIntfPrx::uncheckedCast(m_remoteTwowayPrx)
            ->setRecorderFormat(channels, bitsPerSample, samplesPerSec);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("PhysicalAudioDeviceSessionIce::setRecorderFormat: " << e);
        m_isConnected = false;
    }
}

double PhysicalAudioDeviceSessionIce::getMasterVolume()
{
    std::lock_guard<std::mutex> lock(volumeMutex());
    const std::unique_ptr<MasterVolume>& backend = volumeBackend();
    return backend->isOpen() ? backend->get() : 1.0;
}

void PhysicalAudioDeviceSessionIce::setMasterVolume(double volume)
{
    // The mixer takes 0.0 to 1.0 only; a slider past its full mark must not
    // wrap or overdrive it.
    if (!(volume > 0.0))
        volume = 0.0;
    else if (volume > 1.0)
        volume = 1.0;
    std::lock_guard<std::mutex> lock(volumeMutex());
    volumeBackend()->set(volume);
}

void PhysicalAudioDeviceSessionIce::playBeep()
{
}

void PhysicalAudioDeviceSessionIce::setMasterVolumeBackend(std::unique_ptr<MasterVolume> backend)
{
    std::lock_guard<std::mutex> lock(volumeMutex());
    volumeStorage() = std::move(backend);
}

} // namespace ZyrAudio

// The device factory's speaker operation.
ZyrAudio::PhysicalAudioDeviceSessionIcePtr ZyrCore::ReceiverSessionIce::createPhysicalAudioDevice()
{
    const ZyrAudio::PhysicalAudioDeviceSessionIcePtr device =
        ZyrAudio::PhysicalAudioDeviceSessionIce::create(m_communicator, adapterForDevices(), ZyrAudio::PlayModeDefault);
    createDeviceSession(
        device, "createPhysicalAudioDevice",
        [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx { return sender->createVirtualAudioDevice(); },
        false, "unable to create virtual audio device");
    return device;
}
