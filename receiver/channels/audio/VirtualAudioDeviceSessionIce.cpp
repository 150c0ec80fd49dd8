#include "VirtualAudioDeviceSessionIce.h"

#include "DeviceSessionIceImpl.h"
#include "Logger.h"
#include "QtString.h"
#include "ReceiverSessionIce.h"

#include <VirtualAudioDeviceSessionIceIntf.h>

#include <Ice/Ice.h>

namespace ZyrAudio {

namespace {

// Servant of the microphone half: the recorder format the sender asks for is
// taken when the recorder lands.
class MicServant final : public virtual VirtualAudioDeviceSessionIceIntf, private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit MicServant(const ZyrCore::SessionIntfPtr& session) : DeviceSessionIceImpl(session) {}
    void setRecorderFormat(Ice::Short, Ice::Short, Ice::Int, const Ice::Current&) override {}
};

} // namespace

VirtualAudioDeviceSessionIcePtr VirtualAudioDeviceSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                                     const Ice::ObjectAdapterPtr& adapter,
                                                                     RecordMode mode)
{
    VirtualAudioDeviceSessionIcePtr session = new VirtualAudioDeviceSessionIce(communicator, adapter, mode);
    session->setServant(new MicServant(session));
    return session;
}

VirtualAudioDeviceSessionIce::VirtualAudioDeviceSessionIce(const Ice::CommunicatorPtr& communicator,
                                                           const Ice::ObjectAdapterPtr& adapter, RecordMode mode)
    : DeviceSessionIce(communicator, adapter), m_recordMode(mode)
{
}

VirtualAudioDeviceSessionIce::~VirtualAudioDeviceSessionIce() = default;

bool VirtualAudioDeviceSessionIce::isSupported()
{
    return false;
}

void VirtualAudioDeviceSessionIce::enable()
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    if (m_isCapturing) {
        ZLOG_ERROR("VirtualAudioDeviceSessionIce::enable - already enabled");
        return;
    }
    m_isCapturing = true;
}

void VirtualAudioDeviceSessionIce::disable()
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    m_isCapturing = false;
}

bool VirtualAudioDeviceSessionIce::isCapturing() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    return m_isCapturing;
}

} // namespace ZyrAudio

// The device factory's microphone operation.
ZyrAudio::VirtualAudioDeviceSessionIcePtr ZyrCore::ReceiverSessionIce::createVirtualMicDevice()
{
    const ZyrAudio::VirtualAudioDeviceSessionIcePtr device = ZyrAudio::VirtualAudioDeviceSessionIce::create(
        m_communicator, adapterForDevices(), ZyrAudio::RecordModeDefault);
    createDeviceSession(
        device, "createVirtualAudioDevice",
        [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx { return sender->createPhysicalMicDevice(); },
        false, "unable to create remote mic device");
    return device;
}
