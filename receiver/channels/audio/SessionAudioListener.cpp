#include "SessionAudioListener.h"

#include "Logger.h"
#include "VirtualAudioDeviceSessionIce.h"

namespace ZyrAudio {

constexpr SessionAudioListener::Format SessionAudioListener::kInitialStreamFormat;
constexpr SessionAudioListener::Format SessionAudioListener::kInitialCaptureFormat;

SessionAudioListener::SessionAudioListener(VirtualAudioDeviceSessionIce& session) : m_session(session) {}

SessionAudioListener::~SessionAudioListener() = default;

void SessionAudioListener::setRecorderFormat(std::int16_t channels, std::int16_t bitsPerSample,
                                             std::int32_t samplesPerSec)
{
    m_requested.store(Format{channels, bitsPerSample, samplesPerSec});
}

void SessionAudioListener::setSendAudioFormat(std::int16_t channels, std::int16_t bitsPerSample,
                                              std::int32_t samplesPerSec)
{
    m_capture = Format{channels, bitsPerSample, samplesPerSec};
    setupResampler();
}

void SessionAudioListener::setVolume(double volume)
{
    m_session.setStreamVolume(volume);
}

void SessionAudioListener::pauseAudio()
{
    m_session.pauseStream();
    m_paused = true;
}

void SessionAudioListener::closeAudioStream()
{
    m_session.closeStream();
    m_streamOpen = false;
}

void SessionAudioListener::setupResampler()
{
    if (!m_resampler)
        m_resampler.reset(new Resampler);
    if (m_stream.bitsPerSample != 16 || m_capture.bitsPerSample != 16) {
        ZLOG_ERROR("SessionAudioListener::setupResampler: don't know what to do with "
                   << m_stream.bitsPerSample << " bitsPerChannel or " << m_capture.bitsPerSample);
        return;
    }
    // A format the resampler refuses leaves it converting as before.
    m_resampler->setInputFormat(static_cast<std::uint64_t>(m_capture.channels), Type16Bit,
                                static_cast<std::uint64_t>(m_capture.samplesPerSec));
    m_resampler->setOutputFormat(static_cast<std::uint64_t>(m_stream.channels), Type16Bit,
                                 static_cast<std::uint64_t>(m_stream.samplesPerSec));
    m_resampler->startStream();
}

void SessionAudioListener::sendAudio(const std::vector<std::uint8_t>& block)
{
    const Format requested = m_requested.load();
    if (m_stream != requested) {
        m_stream = requested;
        m_session.setStreamFormat(m_stream.channels, m_stream.bitsPerSample, m_stream.samplesPerSec);
        setupResampler();
    }
    if (!m_streamOpen) {
        setupResampler();
        m_session.openStream(m_stream.channels, m_stream.bitsPerSample, m_stream.samplesPerSec);
        pauseAudio();
        m_streamOpen = true;
    }
    if (m_paused) {
        m_session.startStream();
        m_paused = false;
    }
    m_resampler->resample(block, m_output);
    m_session.appendToStream(m_output);
}

} // namespace ZyrAudio
