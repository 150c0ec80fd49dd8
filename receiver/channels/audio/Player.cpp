/*
 * Plays 16-bit PCM through a JACK client with two output ports. The stream calls, serialised by
 * m_mutex, resample each packet, turn it into floats and write one ring per channel; JACK's
 * process callback empties the rings without that mutex. The normal path of state is Inactive,
 * Open once openStream has activated and connected the client, then Playing between startStream
 * and pauseStream. A rate change reported by JACK is only noted, and a later stream call applies
 * it. Failed setup is retried when a client was opened; a fatal error disables the player.
 */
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

// Counts client openings across all players of the process, so that no two ask JACK for the same
// name.
std::atomic<int> Player::streamID{0};

namespace {

const char* const kLeftTarget = "alsa_pcm:playback_1";
const char* const kRightTarget = "alsa_pcm:playback_2";

// JACK gives back the pointer registered with the callback, which clientInit sets to the Player
// itself.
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

// A server that cannot be reached shows as status Disabled, not as an exception, and the stream
// calls then do nothing.
Player::Player() : workBuffer(new float[kWorkFrames]()), sampleBytes(sizeof(float))
{
    m_resampler.setVolume(1.0);
    clientInit();
}

Player::~Player()
{
    // Only an activated client is deactivated; one still Inactive has never run its callbacks.
    const State now = stateNow();
    if (m_client && (now == Open || now == Playing) && jack_deactivate(m_client) != 0)
        errorHandler(WARNING, "LinuxPlayer::~Player - Failed while deactivating client.");
    // Also after the server went away: the library still holds the client's
    // resources until it is closed.
    closeClient();
    // Only after the client is closed: until then process may still be reading the rings.
    releaseRings();
}

void Player::clientInit()
{
    jackRate = 0;
    inputRate = 0;
    bitsPerSample = 0;
    channels = 0;
    frameCount = 0;
    // Each attempt takes a new number, retries included: process 4242 on its third opening gets a
    // name ending in 4242-3. With JackUseExactName a name already taken fails the opening instead
    // of being altered.
    const int id = ++streamID;
    char name[64];
    std::snprintf(name, sizeof name, "LumoAudio_%d-%d", static_cast<int>(getpid()), id);

    state = NoClient;
    jack_status_t openStatus;
    m_client = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &openStatus);
    if (!m_client) {
        errorHandler(INIT_FAILURE, "LinuxPlayer::clientInit - Failed to create client, jack server not running?");
        return;
    }
    // Set before the rings and ports are made, because errorHandler retries only when the state is
    // not NoClient; a failure below would otherwise disable audio at once.
    state = Inactive;
    ringFrames = kRingFrames;
    // JACK wants its callbacks registered while the client is not yet active, so they are set here
    // and not in openStream.
    jack_set_process_callback(m_client, processCallThrough, this);
    jack_set_sample_rate_callback(m_client, jackRateChangeCallThrough, this);
    jack_on_shutdown(m_client, jackFailureCallThrough, this);
    // The rings start empty: a new ring holds zeros and nothing is queued.
    leftRing = SampleRing::create(static_cast<std::size_t>(ringFrames));
    rightRing = SampleRing::create(static_cast<std::size_t>(ringFrames));
    if (!leftRing || !rightRing) {
        errorHandler(INIT_FAILURE, "LinuxPlayer::clientInit - Failed to create ringbuffers!");
        // errorHandler may already have run a whole new clientInit, so nothing after it may touch
        // the client or status.
        return;
    }
    m_leftPort = jack_port_register(m_client, "Left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    m_rightPort = m_leftPort ? jack_port_register(m_client, "Right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0)
                             : nullptr;
    if (!m_leftPort || !m_rightPort) {
        errorHandler(INIT_FAILURE, "LinuxPlayer::clientInit - Failed to register our ports with jack!");
        return;
    }
    // Cleared on success only. Clearing it at the top would restart the count with each retry, and
    // a lasting failure would recurse without end.
    initRetries = 0;
    status = Ready;
}

void Player::releaseRings()
{
    leftRing.reset();
    rightRing.reset();
}

// The ports belong to the client and are gone with it, so their pointers are cleared too. A second
// call finds no client and does nothing.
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
    std::snprintf(message, sizeof message, "%s", text);
    switch (code) {
    case INIT_FAILURE:
        // No client means the server did not accept one, so no retry follows.
        if (stateNow() == NoClient) {
            ZLOG_ERROR(message);
            ZLOG_ERROR("LinuxPlayer::errorHandler(INIT_FAILURE) - Disabling Audio!");
            status = Disabled;
        } else if (initRetries < 3) {
            if (initRetries == 0) {
                ZLOG_WARN(message);
                ZLOG_INFO("LinuxPlayer::errorHandler(INIT_FAILURE) - trying again...");
            }
            closeClient();
            releaseRings();
            // Raised before clientInit, which comes back here through errorHandler if it fails
            // again.
            ++initRetries;
            clientInit();
        } else {
            ZLOG_INFO("LinuxPlayer::errorHandler(INIT_FAILURE) - Disabling audio!");
            status = Disabled;
            closeClient();
            releaseRings();
            state = NoClient;
        }
        break;
    case WARNING:
        ZLOG_WARN(message);
        break;
    case FATAL_ERROR:
        ZLOG_ERROR(message);
        ZLOG_INFO("LinuxPlayer::errorHandler - Unhandled Exception, disabling audio!");
        // The stream calls have no way back from Disabled, so sound needs a new Player after this.
        status = Disabled;
        closeClient();
        releaseRings();
        state = NoClient;
        break;
    }
}

bool Player::setDevice(AudioDevice device)
{
    return device == AudioDeviceDefault;
}

void Player::setStreamVolume(double volume)
{
    // The resampler is shared with appendToStream, so the volume never changes in the middle of a
    // packet.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resampler.setVolume(volume);
}

// Both limits are themselves accepted. Zero and negative rates stop here, before setFormatLocked
// casts them to unsigned; operation only names the caller in the log.
bool Player::isRateAccepted(std::int32_t samplesPerSec, const char* operation)
{
    if (samplesPerSec >= kMinRate && samplesPerSec <= kMaxRate)
        return true;
    ZLOG_ERROR("LinuxPlayer::" << operation << " - Incorrect format, sample rate " << samplesPerSec
                               << " outside 8000 to 192000, ignored");
    return false;
}

void Player::openStream(std::int16_t streamChannels, std::int16_t bits, std::int32_t samplesPerSec)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (statusNow() == Disabled)
        return;
    // A wrong channel count disables the player for good, while a wrong rate below merely ignores
    // the call.
    if (streamChannels != 1 && streamChannels != 2) {
        errorHandler(FATAL_ERROR, "LinuxPlayer::openStream - Incorrect format, channels != 1or2");
        return;
    }
    if (!isRateAccepted(samplesPerSec, "openStream"))
        return;
    setFormatLocked(streamChannels, bits, samplesPerSec);
    // The client is activated and connected once; later openings change the format and the state
    // only.
    if (stateNow() != Inactive) {
        state = Open; // a playing stream is paused
        return;
    }
    // Activating waits for the server (a server that stopped answering: for ever).
    if (jack_activate(m_client) != 0) {
        errorHandler(FATAL_ERROR, "LinuxPlayer::openStream - Failed to activate client!");
        return;
    }
    // JACK connects only ports of an active client, hence after jack_activate. If the left port
    // fails, the right one is not tried, as errorHandler has already closed the client.
    if (!connectPort(m_leftPort, kLeftTarget, "LinuxPlayer::openStream - Failed to connect L to alsa_pcm:playback_1") ||
        !connectPort(m_rightPort, kRightTarget, "LinuxPlayer::openStream - Failed to connect R to alsa_pcm:playback_2"))
        return;
    state = Open;
}

bool Player::connectPort(jack_port_t* port, const char* target, const char* failure)
{
    // The target is found by its name or by an alias of a port.
    const int result = jack_connect(m_client, jack_port_name(port), target);
    // EEXIST means the two ports are already connected, which is the wanted result.
    if (result == 0 || result == EEXIST)
        return true;
    errorHandler(FATAL_ERROR, failure);
    return false;
}

void Player::setStreamFormat(std::int16_t streamChannels, std::int16_t bits, std::int32_t samplesPerSec)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without a client there is no server rate to ask for. The channel count is not checked here;
    // appendToStream drops packets while it is neither 1 nor 2.
    if (statusNow() == Disabled || stateNow() == NoClient || !isRateAccepted(samplesPerSec, "setStreamFormat"))
        return;
    setFormatLocked(streamChannels, bits, samplesPerSec);
}

void Player::setFormatLocked(std::int16_t streamChannels, std::int16_t bits, std::int32_t samplesPerSec)
{
    // Cleared before the rate is read: a change reported in between stays pending and is applied
    // later, where the reverse order would lose it.
    m_pendingRate = 0; // the rate is asked afresh
    jackRate = jack_get_sample_rate(m_client);
    channels = streamChannels;
    inputRate = samplesPerSec;
    bitsPerSample = bits;
    const std::uint64_t channelCount = static_cast<std::uint64_t>(channels);
    m_resampler.setInputFormat(channelCount, Type16Bit, static_cast<std::uint64_t>(inputRate));
    m_resampler.setOutputFormat(channelCount, Type16Bit, jackRate);
    m_resampler.startStream();
    if (stateNow() == Playing) {
        // At least six blocks stay queued across the change.
        const std::size_t blocks = leftRing->queued() / kSilenceBlock;
        if (blocks <= 5)
            giveJackSilence((6 - blocks) * kSilenceBlock);
    }
}

void Player::takePendingRate()
{
    // Reading and clearing in one step loses no change that JACK reports meanwhile; 0 stands for
    // none.
    const std::uint32_t rate = m_pendingRate.exchange(0);
    if (rate == 0)
        return;
    jackRate = rate;
    const std::uint64_t channelCount = static_cast<std::uint64_t>(channels);
    m_resampler.setInputFormat(channelCount, Type16Bit, static_cast<std::uint64_t>(inputRate));
    m_resampler.setOutputFormat(channelCount, Type16Bit, jackRate);
    // In the Open state the restart is left to startStream, which does it right after this call.
    if (stateNow() == Playing)
        m_resampler.startStream();
}

void Player::startStream()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (statusNow() == Disabled || stateNow() != Open)
        return;
    // Comes before the filter restart, so that the restart already uses the new rate. Samples left
    // over from a pause are then dropped, and silence gives the reader a cushion until packets
    // arrive.
    takePendingRate();
    leftRing->discardQueued();
    rightRing->discardQueued();
    m_resampler.startStream();
    state = Playing;
    giveJackSilence(kStartPrefill);
}

void Player::giveJackSilence(std::size_t samples)
{
    // The silence is built in workBuffer, so a longer request is cut to its length.
    samples = std::min(samples, kWorkFrames);
    std::fill(workBuffer.get(), workBuffer.get() + samples, 0.0f);
    leftRing->write(workBuffer.get(), samples);
    rightRing->write(workBuffer.get(), samples);
}

void Player::appendToStream(const std::vector<std::uint8_t>& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (statusNow() == Disabled || stateNow() != Playing)
        return;
    if (data.empty()) {
        ZLOG_WARN("LinuxPlayer::appendToStream - Incomming buffer size is zero?");
        return;
    }
    if (channels != 1 && channels != 2)
        return;
    takePendingRate();
    if (channels == 2 && bitsPerSample != 16) {
        errorHandler(FATAL_ERROR, "LinuxPlayer::appendToStream - Unsupported bit rate.");
        return;
    }
    // Sized before resampling: an absurd ratio or packet never reaches an allocation.
    const std::size_t frames = m_resampler.outputFrames(data.size());
    if (frames > kWorkFrames) {
        // Keeps the size of the refused packet, capped so that it cannot wrap in 32 bits.
        frameCount = static_cast<std::uint32_t>(std::min<std::size_t>(frames, UINT32_MAX));
        errorHandler(WARNING,
                     "LinuxPlayer::appendToStream - Incoming number of samples is larger than our working buffer.");
        return;
    }
    m_resampler.resample(data, resampled);
    // Two bytes per sample: 1920 resampled bytes in stereo are 480 frames. The smaller count
    // guards against the resampler delivering less than it announced.
    frameCount = static_cast<std::uint32_t>(
        std::min(frames, resampled.size() / (2 * static_cast<std::size_t>(channels))));
    // Measured once, from the fuller ring, before either is written. The callback may free room in
    // between, and a second measurement could let the right channel take more than the left.
    const std::size_t space = std::min(leftRing->writable(), rightRing->writable()) * sampleBytes;
    convert(frameCount, 0);
    // Must come before the next convert, which overwrites workBuffer.
    queueChannel(*leftRing, frameCount, space);
    if (channels == 2) {
        convert(frameCount, 1);
        queueChannel(*rightRing, frameCount, space);
    } else {
        // Mono: workBuffer still holds the left samples. An overrun was already logged for the
        // left ring.
        rightRing->write(workBuffer.get(), std::min<std::size_t>(frameCount, space / sampleBytes));
    }
}

void Player::convert(std::size_t frames, int channel)
{
    const std::size_t stride = static_cast<std::size_t>(channels);
    float* out = workBuffer.get();
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(loadSample(resampled.data(), i * stride + static_cast<std::size_t>(channel))) *
                 kSampleToFloat;
}

// space is in bytes, the ring counts samples. With 1000 frames and 3200 bytes of room, 4000 are
// wanted, 800 samples are written and 800 bytes dropped, from the end of the packet.
void Player::queueChannel(SampleRing& ring, std::size_t frames, std::size_t space)
{
    const std::size_t wanted = frames * sampleBytes;
    if (wanted <= space) {
        ring.write(workBuffer.get(), frames);
        return;
    }
    ring.write(workBuffer.get(), space / sampleBytes);
    std::snprintf(message, sizeof message, "LinuxPlayer::appendToStream - overrun of: %d Dropped: %d",
                  static_cast<int>(wanted), static_cast<int>(wanted - space));
    ZLOG_DEBUG(message);
}

void Player::pauseStream()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (statusNow() == Disabled || stateNow() != Playing)
        return;
    state = Open; // what is queued still plays
}

void Player::closeStream()
{
}

// Runs on JACK's real-time thread, so it takes no lock, logs nothing and allocates nothing.
// Returning 0 keeps the client running.
int Player::process(std::uint32_t frames)
{
    float* left = static_cast<float*>(jack_port_get_buffer(m_leftPort, frames));
    float* right = static_cast<float*>(jack_port_get_buffer(m_rightPort, frames));
    std::size_t leftTaken = 0;
    std::size_t rightTaken = 0;
    if (leftRing && rightRing) {
        // Equal counts keep the channels aligned even when one ring has been written and the other
        // not yet.
        const std::size_t n = std::min<std::size_t>(frames, std::min(leftRing->queued(), rightRing->queued()));
        leftTaken = leftRing->read(left, n);
        rightTaken = rightRing->read(right, n);
    }
    // The port buffers may hold old data, so what the rings lack must be overwritten with silence.
    std::fill(left + leftTaken, left + frames, 0.0f);
    std::fill(right + rightTaken, right + frames, 0.0f);
    return 0;
}

int Player::jackRateChange(std::uint32_t rate)
{
    // The resampler belongs to the stream calls under m_mutex, so the rate is only left for
    // takePendingRate; of two quick changes the later one counts.
    m_pendingRate = rate;
    return 0;
}

void Player::jackFailure()
{
    ZLOG_ERROR("LinuxPlayer::jackFailure - JACKD has shutdown unexpectedly!");
    ZLOG_INFO("LinuxPlayer::jackFailure - Disabling audio!");
    // Runs without m_mutex and touches only these two values, which make later stream calls return
    // early. Client and rings stay for the destructor to release.
    status = Disabled;
    state = NoClient;
}

} // namespace ZyrAudio
