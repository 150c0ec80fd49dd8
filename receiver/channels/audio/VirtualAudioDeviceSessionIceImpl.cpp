/*
 * Passes the sender's requested format from Ice dispatch to the session with its values unchecked,
 * and defines the session interface's destructor.
 */
#include "VirtualAudioDeviceSessionIceImpl.h"

namespace ZyrAudio {

VirtualAudioDeviceSessionIntf::~VirtualAudioDeviceSessionIntf() = default;

VirtualAudioDeviceSessionIceImpl::VirtualAudioDeviceSessionIceImpl(const VirtualAudioDeviceSessionIntfPtr& session)
    : DeviceSessionIceImpl(session), m_microphone(session)
{
}

VirtualAudioDeviceSessionIceImpl::~VirtualAudioDeviceSessionIceImpl() = default;

void VirtualAudioDeviceSessionIceImpl::setRecorderFormat(Ice::Short channels, Ice::Short bitsPerSample,
                                                         Ice::Int samplesPerSec, const Ice::Current&)
{
    // The handle is const, so a servant built without a session fails every such request.
    if (!m_microphone)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_microphone->setRecorderFormat(channels, bitsPerSample, samplesPerSec);
}

} // namespace ZyrAudio
