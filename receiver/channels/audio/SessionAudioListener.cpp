/*
 * Converts captured blocks to the format requested for the session's stream and appends them to
 * it. The stream is driven by the blocks themselves: the first one opens it, and the first after a
 * pause starts it again. A requested format waits behind its own mutex until the next block takes
 * it over, so the format in use changes only between blocks.
 */
#include "SessionAudioListener.h"

#include "Logger.h"
#include "VirtualAudioDeviceSessionIce.h"

namespace ZyrAudio {

SessionAudioListener::SessionAudioListener(VirtualAudioDeviceSessionIce& session) : m_session(session) {}

SessionAudioListener::~SessionAudioListener() = default;

void SessionAudioListener::setRecorderFormat(std::int16_t channels, std::int16_t bitsPerSample,
                                             std::int32_t samplesPerSec)
{
    std::lock_guard<std::mutex> lock(m_requestedMutex);
    m_requestedChannels = channels;
    m_requestedBitsPerSample = bitsPerSample;
    m_requestedSamplesPerSec = samplesPerSec;
}

void SessionAudioListener::setSendAudioFormat(std::int16_t channels, std::int16_t bitsPerSample,
                                              std::int32_t samplesPerSec)
{
    m_captureChannels = channels;
    m_captureBitsPerSample = bitsPerSample;
    m_captureSamplesPerSec = samplesPerSec;
    setupResampler();
}

void SessionAudioListener::setVolume(double volume)
{
    // The gain is left to the session's stream; the resampler's own volume is not touched.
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
    // The next block finds the flag cleared and opens the stream again.
    m_streamOpen = false;
}

void SessionAudioListener::setupResampler()
{
    if (!m_resampler)
        m_resampler.reset(new Resampler);
    // On any other sample size the resampler keeps its previous formats, ratio and filter.
    if (m_streamBitsPerSample != 16 || m_captureBitsPerSample != 16) {
        ZLOG_ERROR("SessionAudioListener::setupResampler: don't know what to do with "
                   << m_streamBitsPerSample << " bitsPerChannel or " << m_captureBitsPerSample);
        return;
    }
    // A format the resampler refuses leaves it converting as before.
    m_resampler->setInputFormat(static_cast<std::uint64_t>(m_captureChannels), Type16Bit,
                                static_cast<std::uint64_t>(m_captureSamplesPerSec));
    m_resampler->setOutputFormat(static_cast<std::uint64_t>(m_streamChannels), Type16Bit,
                                 static_cast<std::uint64_t>(m_streamSamplesPerSec));
    // Setting the formats alone changes neither ratio nor filter; this call puts them into use and
    // clears the filter's history.
    m_resampler->startStream();
}

bool SessionAudioListener::takeRequestedFormat()
{
    // The lock covers both comparison and copy, so the three values always come from the same
    // request.
    std::lock_guard<std::mutex> lock(m_requestedMutex);
    if (m_streamChannels == m_requestedChannels && m_streamBitsPerSample == m_requestedBitsPerSample &&
        m_streamSamplesPerSec == m_requestedSamplesPerSec)
        return false;
    m_streamChannels = m_requestedChannels;
    m_streamBitsPerSample = m_requestedBitsPerSample;
    m_streamSamplesPerSec = m_requestedSamplesPerSec;
    return true;
}

void SessionAudioListener::sendAudio(const std::vector<std::uint8_t>& block)
{
    // This must come before the open below, so that a new stream opens with the format just taken
    // over.
    if (takeRequestedFormat()) {
        m_session.setStreamFormat(m_streamChannels, m_streamBitsPerSample, m_streamSamplesPerSec);
        setupResampler();
    }
    if (!m_streamOpen) {
        setupResampler();
        m_session.openStream(m_streamChannels, m_streamBitsPerSample, m_streamSamplesPerSec);
        // Opening sets the paused flag, so the next step starts the stream within this same call.
        pauseAudio();
        m_streamOpen = true;
    }
    if (m_paused) {
        m_session.startStream();
        m_paused = false;
    }
    // A block of 7056 bytes at 44100 Hz stereo holds 1764 frames; for a 22050 Hz mono stream it
    // becomes 882 frames, or 1764 bytes.
    m_resampler->resample(block, m_output);
    m_session.appendToStream(m_output);
}

} // namespace ZyrAudio
