/*
 * Hands each stream call that Ice dispatches straight to the session the servant was built with,
 * arguments unchanged. Nothing is checked or caught on the way, so a call returns when the
 * session's operation does.
 */
#include "PhysicalAudioDeviceSessionIceImpl.h"

namespace ZyrAudio {

// The interface declares its destructor without a body, and a derived destructor calls it, so it
// needs a definition.
PhysicalAudioDeviceSessionIntf::~PhysicalAudioDeviceSessionIntf() = default;

// One handle serves the base and m_speaker; as it is counted, the session lives at least as long
// as this servant.
PhysicalAudioDeviceSessionIceImpl::PhysicalAudioDeviceSessionIceImpl(const PhysicalAudioDeviceSessionIntfPtr& session)
    : DeviceSessionIceImpl(session), m_speaker(session)
{
}

PhysicalAudioDeviceSessionIceImpl::~PhysicalAudioDeviceSessionIceImpl() = default;

void PhysicalAudioDeviceSessionIceImpl::openStream(Ice::Short channels, Ice::Short bitsPerSample,
                                                   Ice::Int samplesPerSec, const Ice::Current&)
{
    m_speaker->openStream(channels, bitsPerSample, samplesPerSec);
}

void PhysicalAudioDeviceSessionIceImpl::startStream(const Ice::Current&)
{
    m_speaker->startStream();
}

void PhysicalAudioDeviceSessionIceImpl::appendToStream(const Ice::ByteSeq& packet, const Ice::Current&)
{
    m_speaker->appendToStream(packet);
}

void PhysicalAudioDeviceSessionIceImpl::setStreamFormat(Ice::Short channels, Ice::Short bitsPerSample,
                                                        Ice::Int samplesPerSec, const Ice::Current&)
{
    m_speaker->setStreamFormat(channels, bitsPerSample, samplesPerSec);
}

void PhysicalAudioDeviceSessionIceImpl::pauseStream(const Ice::Current&)
{
    m_speaker->pauseStream();
}

void PhysicalAudioDeviceSessionIceImpl::closeStream(const Ice::Current&)
{
    m_speaker->closeStream();
}

void PhysicalAudioDeviceSessionIceImpl::setStreamVolume(Ice::Double volume, const Ice::Current&)
{
    m_speaker->setStreamVolume(volume);
}

} // namespace ZyrAudio
