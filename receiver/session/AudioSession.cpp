/*
 * Collects the channel count and the sample rate and sends them to the speaker device as one
 * format. Zero in either field means not yet set, so setStereo and setQuality may come in either
 * order: the first call only stores its value, the second sends. For example, setStereo(true)
 * followed by setQuality(2) sends 2 channels, 16 and 44100.
 */
#include "AudioSession.h"

#include "DeviceChannel.h"

namespace Receiver {

AudioSession::AudioSession(IReceiverSession& session) : QObject(nullptr), m_session(session)
{
    m_deviceSession = createDeviceChannel(
        session, [](ZyrCore::ReceiverSessionIce& factory) { return factory.createPhysicalAudioDevice(); },
        "AudioSession::AudioSession() Exception creating audio session. ");
}

AudioSession::~AudioSession()
{
    removeDeviceChannel(m_session, m_deviceSession, "AudioSession::~AudioSession() Exception removing audio session. ");
    m_deviceSession = nullptr;
}

bool AudioSession::isSupported()
{
    return ZyrAudio::PhysicalAudioDeviceSessionIce::isSupported();
}

void AudioSession::setEnable(bool on)
{
    switchDeviceChannel(m_deviceSession, on);
}

void AudioSession::setStereo(bool stereo)
{
    const short channels = stereo ? 2 : 1;
    if (m_channels == channels)
        return;
    m_channels = channels;
    if (m_sampleRate != 0)
        sendFormat();
}

void AudioSession::setQuality(int quality)
{
    static const int rates[] = {11025, 22050, 44100};
    if (quality >= 0 && quality <= 2) {
        if (m_sampleRate == rates[quality])
            return;
        m_sampleRate = rates[quality];
    } else {
        ZLOG_ERROR("AudioSession::setQuality: invalid audio quality setting specified: " << quality);
        ZLOG_ERROR("    using default setting of 22KHz");
        // Unlike the valid settings, this path does not compare with the old rate, so once the
        // channels are known it sends the format even if 22050 was already set.
        m_sampleRate = 22050;
    }
    if (m_channels != 0)
        sendFormat();
}

void AudioSession::sendFormat()
{
    if (!m_deviceSession)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_deviceSession->setRecorderFormat(m_channels, 16, m_sampleRate);
}

} // namespace Receiver
