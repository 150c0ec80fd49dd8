#include "Player.h"

#include "JackThreadCancel.h"
#include "Logger.h"
#include "PcmSamples.h"

#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace ZyrAudio {

IPlayer::~IPlayer() = default;

std::atomic<int> Player::streamID{0};

namespace {

const char* const kLeftTarget = "alsa_pcm:playback_1";
const char* const kRightTarget = "alsa_pcm:playback_2";

int processCallThrough(jack_nframes_t frames, void* player)
{
    return static_cast<Player*>(player)->process(frames);
}

int jackRateChangeCallThrough(jack_nframes_t rate, void* player)
{
    return static_cast<Player*>(player)->jackRateChange(rate);
}

void reportJackFailure(void* player)
{
    static_cast<Player*>(player)->jackFailure();
}

// On libjack's client thread, which the closing of a client cancels: the report
// logs, so the cancel waits for it (runHoldingJackThreadCancel), and may then
// unwind this frame, which therefore carries no AddressSanitizer marks.
[[gnu::no_sanitize_address]] void jackFailureCallThrough(void* player)
{
    runHoldingJackThreadCancel(reportJackFailure, player);
}

} // namespace

Player::Player() : m_workBuffer(new float[kWorkFrames]()), m_sampleBytes(sizeof(float))
{
    m_resampler.setVolume(1.0);
    clientInit();
}

Player::~Player()
{
    const State now = state();
    if (m_client && (now == Open || now == Playing) && jack_deactivate(m_client) != 0)
        errorHandler(WARNING, "LinuxPlayer::~Player - Failed while deactivating client.");
    // Also after the server went away: the library still holds the client's
    // resources until it is closed.
    closeClient();
    releaseRings();
}

void Player::clientInit()
{
    m_jackRate = 0;
    m_inputRate = 0;
    m_bitsPerSample = 0;
    m_channels = 0;
    m_frameCount = 0;
    const int id = ++streamID;
    char name[64];
    std::snprintf(name, sizeof name, "LumoAudio_%d-%d", static_cast<int>(getpid()), id);

    m_state = NoClient;
    jack_status_t openStatus;
    m_client = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &openStatus);
    if (!m_client) {
        errorHandler(INIT_FAILURE, "LinuxPlayer::clientInit - Failed to create client, jack server not running?");
        return;
    }
    m_state = Inactive;
    m_ringFrames = kRingFrames;
    jack_set_process_callback(m_client, processCallThrough, this);
    jack_set_sample_rate_callback(m_client, jackRateChangeCallThrough, this);
    jack_on_shutdown(m_client, jackFailureCallThrough, this);
    // The rings start empty: a new ring holds zeros and nothing is queued.
    m_leftRing = SampleRing::create(static_cast<std::size_t>(m_ringFrames));
    m_rightRing = SampleRing::create(static_cast<std::size_t>(m_ringFrames));
    if (!m_leftRing || !m_rightRing) {
        errorHandler(INIT_FAILURE, "LinuxPlayer::clientInit - Failed to create ringbuffers!");
        return;
    }
    m_leftPort = jack_port_register(m_client, "Left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    m_rightPort = m_leftPort ? jack_port_register(m_client, "Right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0)
                             : nullptr;
    if (!m_leftPort || !m_rightPort) {
        errorHandler(INIT_FAILURE, "LinuxPlayer::clientInit - Failed to register our ports with jack!");
        return;
    }
    m_initRetries = 0;
    m_status = Ready;
}

void Player::releaseRings()
{
    m_leftRing.reset();
    m_rightRing.reset();
}

void Player::closeClient()
{
    if (m_client)
        jack_client_close(m_client);
    m_client = nullptr;
    m_leftPort = nullptr;
    m_rightPort = nullptr;
}

void Player::errorHandler(ErrorCode code, const char* text)
{
    std::snprintf(m_message, sizeof m_message, "%s", text);
    switch (code) {
    case INIT_FAILURE:
        if (state() == NoClient) {
            ZLOG_ERROR(m_message);
            ZLOG_ERROR("LinuxPlayer::errorHandler(INIT_FAILURE) - Disabling Audio!");
            m_status = Disabled;
        } else if (m_initRetries < 3) {
            if (m_initRetries == 0) {
                ZLOG_WARN(m_message);
                ZLOG_INFO("LinuxPlayer::errorHandler(INIT_FAILURE) - trying again...");
            }
            closeClient();
            releaseRings();
            ++m_initRetries;
            clientInit();
        } else {
            ZLOG_INFO("LinuxPlayer::errorHandler(INIT_FAILURE) - Disabling audio!");
            m_status = Disabled;
            closeClient();
            releaseRings();
            m_state = NoClient;
        }
        break;
    case WARNING:
        ZLOG_WARN(m_message);
        break;
    case FATAL_ERROR:
        ZLOG_ERROR(m_message);
        ZLOG_INFO("LinuxPlayer::errorHandler - Unhandled Exception, disabling audio!");
        m_status = Disabled;
        closeClient();
        releaseRings();
        m_state = NoClient;
        break;
    }
}

bool Player::setDevice(AudioDevice device)
{
    return device == AudioDeviceDefault;
}

void Player::setStreamVolume(double volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resampler.setVolume(volume);
}

bool Player::isRateAccepted(std::int32_t samplesPerSec, const char* operation)
{
    if (samplesPerSec >= kMinRate && samplesPerSec <= kMaxRate)
        return true;
    ZLOG_ERROR("LinuxPlayer::" << operation << " - Incorrect format, sample rate " << samplesPerSec
                               << " outside 8000 to 192000, ignored");
    return false;
}

void Player::openStream(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (status() == Disabled)
        return;
    if (channels != 1 && channels != 2) {
        errorHandler(FATAL_ERROR, "LinuxPlayer::openStream - Incorrect format, channels != 1or2");
        return;
    }
    if (!isRateAccepted(samplesPerSec, "openStream"))
        return;
    setFormatLocked(channels, bitsPerSample, samplesPerSec);
    if (state() != Inactive) {
        m_state = Open; // a playing stream is paused
        return;
    }
    // Activating waits for the server (a server that stopped answering: for ever).
    if (jack_activate(m_client) != 0) {
        errorHandler(FATAL_ERROR, "LinuxPlayer::openStream - Failed to activate client!");
        return;
    }
    if (!connectPort(m_leftPort, kLeftTarget, "LinuxPlayer::openStream - Failed to connect L to alsa_pcm:playback_1") ||
        !connectPort(m_rightPort, kRightTarget, "LinuxPlayer::openStream - Failed to connect R to alsa_pcm:playback_2"))
        return;
    m_state = Open;
}

bool Player::connectPort(jack_port_t* port, const char* target, const char* failure)
{
    // The target is found by its name or by an alias of a port.
    const int result = jack_connect(m_client, jack_port_name(port), target);
    if (result == 0 || result == EEXIST)
        return true;
    errorHandler(FATAL_ERROR, failure);
    return false;
}

void Player::setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (status() == Disabled || state() == NoClient || !isRateAccepted(samplesPerSec, "setStreamFormat"))
        return;
    setFormatLocked(channels, bitsPerSample, samplesPerSec);
}

void Player::setFormatLocked(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec)
{
    m_pendingRate = 0; // the rate is asked afresh
    m_jackRate = jack_get_sample_rate(m_client);
    m_channels = channels;
    m_inputRate = samplesPerSec;
    m_bitsPerSample = bitsPerSample;
    const std::uint64_t channelCount = static_cast<std::uint64_t>(m_channels);
    m_resampler.setInputFormat(channelCount, Type16Bit, static_cast<std::uint64_t>(m_inputRate));
    m_resampler.setOutputFormat(channelCount, Type16Bit, m_jackRate);
    m_resampler.startStream();
    if (state() == Playing) {
        // At least six blocks stay queued across the change.
        const std::size_t blocks = m_leftRing->queued() / kSilenceBlock;
        if (blocks <= 5)
            giveJackSilence((6 - blocks) * kSilenceBlock);
    }
}

void Player::takePendingRate()
{
    const std::uint32_t rate = m_pendingRate.exchange(0);
    if (rate == 0)
        return;
    m_jackRate = rate;
    const std::uint64_t channelCount = static_cast<std::uint64_t>(m_channels);
    m_resampler.setInputFormat(channelCount, Type16Bit, static_cast<std::uint64_t>(m_inputRate));
    m_resampler.setOutputFormat(channelCount, Type16Bit, m_jackRate);
    if (state() == Playing)
        m_resampler.startStream();
}

void Player::startStream()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (status() == Disabled || state() != Open)
        return;
    takePendingRate();
    m_leftRing->discardQueued();
    m_rightRing->discardQueued();
    m_resampler.startStream();
    m_state = Playing;
    giveJackSilence(kStartPrefill);
}

void Player::giveJackSilence(std::size_t samples)
{
    samples = std::min(samples, kWorkFrames);
    std::fill(m_workBuffer.get(), m_workBuffer.get() + samples, 0.0f);
    m_leftRing->write(m_workBuffer.get(), samples);
    m_rightRing->write(m_workBuffer.get(), samples);
}

void Player::appendToStream(const std::vector<std::uint8_t>& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (status() == Disabled || state() != Playing)
        return;
    if (data.empty()) {
        ZLOG_WARN("LinuxPlayer::appendToStream - Incomming buffer size is zero?");
        return;
    }
    if (m_channels != 1 && m_channels != 2)
        return;
    takePendingRate();
    if (m_channels == 2 && m_bitsPerSample != 16) {
        errorHandler(FATAL_ERROR, "LinuxPlayer::appendToStream - Unsupported bit rate.");
        return;
    }
    // Sized before resampling: an absurd ratio or packet never reaches an allocation.
    const std::size_t frames = m_resampler.outputFrames(data.size());
    if (frames > kWorkFrames) {
        m_frameCount = static_cast<std::uint32_t>(std::min<std::size_t>(frames, UINT32_MAX));
        errorHandler(WARNING,
                     "LinuxPlayer::appendToStream - Incoming number of samples is larger than our working buffer.");
        return;
    }
    m_resampler.resample(data, m_resampled);
    m_frameCount = static_cast<std::uint32_t>(
        std::min(frames, m_resampled.size() / (2 * static_cast<std::size_t>(m_channels))));
    const std::size_t space = std::min(m_leftRing->writable(), m_rightRing->writable()) * m_sampleBytes;
    convert(m_frameCount, 0);
    queueChannel(*m_leftRing, m_frameCount, space);
    if (m_channels == 2) {
        convert(m_frameCount, 1);
        queueChannel(*m_rightRing, m_frameCount, space);
    } else {
        m_rightRing->write(m_workBuffer.get(), std::min<std::size_t>(m_frameCount, space / m_sampleBytes));
    }
}

void Player::convert(std::size_t frames, int channel)
{
    const std::size_t stride = static_cast<std::size_t>(m_channels);
    float* out = m_workBuffer.get();
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(loadSample(m_resampled.data(), i * stride + static_cast<std::size_t>(channel))) *
                 kSampleToFloat;
}

void Player::queueChannel(SampleRing& ring, std::size_t frames, std::size_t space)
{
    const std::size_t wanted = frames * m_sampleBytes;
    if (wanted <= space) {
        ring.write(m_workBuffer.get(), frames);
        return;
    }
    ring.write(m_workBuffer.get(), space / m_sampleBytes);
    std::snprintf(m_message, sizeof m_message, "LinuxPlayer::appendToStream - overrun of: %d Dropped: %d",
                  static_cast<int>(wanted), static_cast<int>(wanted - space));
    ZLOG_DEBUG(m_message);
}

void Player::pauseStream()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (status() == Disabled || state() != Playing)
        return;
    m_state = Open; // what is queued still plays
}

void Player::closeStream()
{
}

int Player::process(std::uint32_t frames)
{
    float* left = static_cast<float*>(jack_port_get_buffer(m_leftPort, frames));
    float* right = static_cast<float*>(jack_port_get_buffer(m_rightPort, frames));
    std::size_t leftTaken = 0;
    std::size_t rightTaken = 0;
    if (m_leftRing && m_rightRing) {
        const std::size_t n = std::min<std::size_t>(frames, std::min(m_leftRing->queued(), m_rightRing->queued()));
        leftTaken = m_leftRing->read(left, n);
        rightTaken = m_rightRing->read(right, n);
    }
    std::fill(left + leftTaken, left + frames, 0.0f);
    std::fill(right + rightTaken, right + frames, 0.0f);
    return 0;
}

int Player::jackRateChange(std::uint32_t rate)
{
    m_pendingRate = rate;
    return 0;
}

void Player::jackFailure()
{
    ZLOG_ERROR("LinuxPlayer::jackFailure - JACKD has shutdown unexpectedly!");
    ZLOG_INFO("LinuxPlayer::jackFailure - Disabling audio!");
    m_status = Disabled;
    m_state = NoClient;
}

} // namespace ZyrAudio
