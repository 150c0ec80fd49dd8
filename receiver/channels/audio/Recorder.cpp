/*
 * Captures audio in blocks of a fixed duration from a CapturePcm and hands them out one per
 * getAudioBuffer call. The format determines the block size, startRecording opens and configures
 * the PCM, and readBlock fills the one capture buffer that callers get by reference. An empty
 * buffer stands for no device, a failed read or a suppressed silent block alike. When the
 * connection is refused at opening, getAudioBuffer itself counts down and tries again, so retries
 * happen only while it is being called.
 */
#include "Recorder.h"

#include "Logger.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace ZyrAudio {

namespace {

constexpr int kConnectionRefused = -111;
// Would-block answers in a row that a block may wait through (10 ms each).
constexpr int kMaxWouldBlock = 5;

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Indexed by the CapturePcm::Step that failed, so the order here must match that enumeration.
const char* const kStepMessages[] = {
    "unable to obtain default parameters", "unable to set PCM access mode", "unable to set PCM format",
    "unable to set PCM channels",          "unable to set PCM rate",        "unable to set buffer time",
    "unable to set period time",           "unable to set PCM hw parameters",
};

} // namespace

IRecorder::~IRecorder() = default;

// pcm must not be null: stopRecording, which the destructor runs, calls it unchecked. Nothing is
// opened yet; only the block sizes and the buffer are set up.
Recorder::Recorder(int deviceId, std::unique_ptr<CapturePcm> pcm) : m_pcm(std::move(pcm)), m_deviceId(deviceId)
{
    checkForVadiduRarizu();
    setFormat(kChannels, kBitsPerSample, kSamplesPerSec);
}

Recorder::~Recorder()
{
    stopRecording();
}

void Recorder::checkForVadiduRarizu()
{
    m_isRemoteAudioDevice = false;
}

void Recorder::setFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec)
{
    if (channels == m_channels && bitsPerSample == m_bitsPerSample && samplesPerSec == m_samplesPerSec)
        return;
    // Has to be read before stopRecording closes the PCM, or a running capture would not resume in
    // the new format.
    const bool wasOpen = m_pcm->isOpen();
    stopRecording();
    m_channels = channels;
    m_bitsPerSample = bitsPerSample;
    m_samplesPerSec = samplesPerSec;
    // Must not come out as 0, since the block size is divided by it below. Two channels of 16 bits
    // give 4 bytes per frame; at 44100 Hz a block of, say, 100 ms would be 17640 bytes or 4410
    // frames.
    m_bytesPerFrame = static_cast<std::uint32_t>(channels) * (static_cast<std::uint32_t>(bitsPerSample) / 8);
    m_bytesPerBlock = std::uint64_t{m_bytesPerFrame} * static_cast<std::uint64_t>(samplesPerSec) *
                      kBlockMilliseconds / 1000;
    m_framesPerBlock = m_bytesPerBlock / m_bytesPerFrame;
    m_captureBuffer.resize(m_bytesPerBlock);
    if (wasOpen)
        startRecording();
}

bool Recorder::setDevice(AudioDevice device)
{
    m_isRemoteAudioDevice = false;
    if (device != AudioDeviceDefault) {
        // Makes later startRecording calls stop at their device check, until the default device is
        // set again. A PCM that is already open is not closed here.
        m_deviceId = kRefusedDevice;
        return false;
    }
    m_deviceId = 0;
    checkForVadiduRarizu();
    return true;
}

void Recorder::startRecording()
{
    // Starting always begins from a closed PCM and drops a pending reopen, so only a refusal in
    // this attempt can schedule another one.
    stopRecording();
    if (m_deviceId == kRefusedDevice)
        return;
    if (!m_pcm->isOpen() && !open())
        return;
    if (configure())
        logActualParameters();
}

bool Recorder::open()
{
    if (!m_pcm->devicesPresent()) {
        ZLOG_ERROR("Recorder::startRecording: audio device not found");
        return false;
    }
    const int result = m_pcm->open();
    // Only a refused connection schedules a retry. After any other failure the recorder stays
    // closed until startRecording is called again.
    if (result == kConnectionRefused) {
        m_reopenPending = true;
        m_reopenCountdown = kReopenBlocks;
        return false;
    }
    if (result < 0) {
        ZLOG_ERROR("Recorder::startRecording: error " << result << " unable to open default audio device");
        return false;
    }
    ZLOG_DEBUG("Recorder::startRecording: using default audio device");
    return true;
}

bool Recorder::configure()
{
    const unsigned periodTimeUs = kBlockMilliseconds * 1000;
    const CapturePcm::Step failed =
        m_pcm->configure(static_cast<unsigned>(m_channels), static_cast<unsigned>(m_samplesPerSec), kBufferTimeUs,
                         periodTimeUs);
    if (failed == CapturePcm::StepsDone)
        return true;
    ZLOG_ERROR("Recorder::startRecording: " << kStepMessages[failed]);
    // Closes the half-configured PCM, so getAudioBuffer does not read from it.
    stopRecording();
    return false;
}

// For the log only: a query that fails does not stop the recording.
void Recorder::logActualParameters()
{
    unsigned value = 0;
    if (m_pcm->bufferTime(value))
        ZLOG_DEBUG("Recorder::startRecording: actual buffer time (usec): " << value);
    else
        ZLOG_DEBUG("Recorder::startRecording: unable to get current buffer time.");
    if (m_pcm->periodTime(value))
        ZLOG_DEBUG("Recorder::startRecording: actual period time (usec): " << value);
    else
        ZLOG_DEBUG("Recorder::startRecording: unable to get current period time.");
    if (m_pcm->rate(value))
        ZLOG_DEBUG("Recorder::startRecording: rate (samp/sec): " << value);
    else
        ZLOG_DEBUG("Recorder::startRecording: unable to get rate");
}

// The returned reference is to a member that the next call overwrites and setFormat may resize, so
// use or copy the block before either.
const std::vector<std::uint8_t>& Recorder::getAudioBuffer()
{
    if (!m_pcm->isOpen()) {
        // With a countdown of 3, three calls return empty and the fourth tries to open. Another
        // refusal sets the countdown again; a success goes on to read in the same call.
        if (m_reopenPending && m_reopenCountdown > 0) {
            --m_reopenCountdown;
            pause(kBlockMilliseconds);
            return m_emptyBuffer;
        }
        if (m_reopenPending)
            startRecording();
        if (!m_pcm->isOpen()) {
            // Keeps a caller that polls in a loop from spinning while there is no device.
            pause(kBlockMilliseconds);
            return m_emptyBuffer;
        }
    }
    if (!readBlock())
        return m_emptyBuffer;
    if (m_silenceSuppression && m_silencer.containsSilence(static_cast<std::int16_t>(m_channels),
                                                           static_cast<std::int16_t>(m_bitsPerSample),
                                                           static_cast<std::int32_t>(m_samplesPerSec),
                                                           m_captureBuffer))
        return m_emptyBuffer;
    return m_captureBuffer;
}

// Returns true only for a full block. On false the frames already read are dropped, because the
// next call fills the buffer from its start.
bool Recorder::readBlock()
{
    std::uint64_t framesRead = 0;
    int wouldBlock = 0;
    while (framesRead < m_framesPerBlock) {
        // Reads may come back short: after 1000 of 4410 frames of 4 bytes, the next read asks for
        // 3410 frames at byte 4000.
        const long result =
            m_pcm->read(m_captureBuffer.data() + framesRead * m_bytesPerFrame, m_framesPerBlock - framesRead);
        if (result > 0) {
            framesRead += static_cast<std::uint64_t>(result);
            wouldBlock = 0;
            continue;
        }
        // Nothing read: a PCM that answers 0 waits like one that would block.
        if (result == 0 || result == -EAGAIN) {
            // Tested before counting, so six pauses of 10 ms can pass and the seventh empty answer
            // in a row ends the block. Any frames read in between reset the count.
            if (wouldBlock > kMaxWouldBlock)
                return false;
            ++wouldBlock;
            pause(10);
            continue;
        }
        switch (result) {
        case -EPIPE:
            ZLOG_DEBUG("Recorder::getAudioBuffer: overrun occurred");
            // After an overrun ALSA delivers nothing more until the PCM is prepared again. This
            // case returns without the pause below, so the next call can read at once.
            m_pcm->prepare();
            return false;
        case -EBADFD:
            ZLOG_ERROR("Recorder::getAudioBuffer: PCM is not in the right state");
            break;
        case -ESTRPIPE:
            ZLOG_ERROR("Recorder::getAudioBuffer: a suspend event occurred");
            break;
        case -EBUSY:
            ZLOG_ERROR("Recorder::getAudioBuffer: resources are not available");
            break;
        default:
            ZLOG_ERROR("Recorder::getAudioBuffer: error from read");
            break;
        }
        pause(kBlockMilliseconds);
        return false;
    }
    return true;
}

void Recorder::stopRecording()
{
    m_pcm->close();
    // Also cancels a scheduled reopen, otherwise getAudioBuffer would start a stopped recorder
    // again.
    m_reopenPending = false;
}

} // namespace ZyrAudio
