/*
 * Generates a continuous test tone as 16-bit PCM and feeds it to a speaker device in packets of
 * about 20 ms. The setters record the wanted state under the mutex, start the worker thread on
 * first use and wake it; run() compares that state with what it last sent and makes the device
 * calls itself. Stream progress lives in locals of run(), so the mutex covers just the shared
 * flags, the format and the thread start. Once stop() has been called, no new thread starts.
 */
#include "ToneStreamer.h"

#include "SenderSpeakerDevice.h"

#include <chrono>
#include <cmath>
#include <exception>

namespace TestPeer {

namespace {

std::int16_t toneSample(double frequency, std::uint64_t frame, int rate)
{
    // The result stays between 1000 and 7000, so it fits 16 bits, and negating it for the right
    // channel can neither overflow nor reach zero.
    const double phase = 2.0 * M_PI * frequency * static_cast<double>(frame) / static_cast<double>(rate);
    return static_cast<std::int16_t>(4000 + std::lround(3000.0 * std::sin(phase)));
}

bool isPlayable(const ToneFormat& format)
{
    // Below 50 samples a second, samplesPerSec / 50 in run() would be 0 frames: sentTime would not
    // advance and the loop would send empty packets without pause.
    return (format.channels == 1 || format.channels == 2) && format.samplesPerSec >= 50;
}

} // namespace

ToneStreamer::ToneStreamer(SenderSpeakerDevice& device) : m_device(device) {}

ToneStreamer::~ToneStreamer()
{
    stop();
}

Ice::ByteSeq ToneStreamer::packet(const ToneFormat& format, std::uint64_t first, std::size_t frames)
{
    Ice::ByteSeq bytes;
    bytes.reserve(frames * static_cast<std::size_t>(format.channels) * 2);
    const auto put = [&bytes](std::int16_t sample) {
        const auto raw = static_cast<std::uint16_t>(sample);
        bytes.push_back(static_cast<Ice::Byte>(raw & 0xff));
        bytes.push_back(static_cast<Ice::Byte>(raw >> 8));
    };
    for (std::uint64_t frame = first; frame < first + frames; ++frame) {
        put(toneSample(440.0, frame, format.samplesPerSec));
        if (format.channels == 2)
            put(static_cast<std::int16_t>(-toneSample(660.0, frame, format.samplesPerSec)));
    }
    return bytes;
}

void ToneStreamer::setEnabled(bool enabled)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_enabled = enabled;
        startThread();
    }
    m_changed.notify_all();
}

void ToneStreamer::setFormat(const ToneFormat& format)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_format = format;
        startThread();
    }
    m_changed.notify_all();
}

void ToneStreamer::startThread()
{
    // Called with m_mutex held, so two setters cannot both start a thread.
    if (!m_thread.joinable() && !m_stopping)
        m_thread = std::thread(&ToneStreamer::run, this);
}

void ToneStreamer::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // Joined without the mutex, which run() must take again to see m_stopping and leave.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void ToneStreamer::run()
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::microseconds lead(kLeadPackets * 20000);
    bool streaming = false;
    ToneFormat sent;
    std::uint64_t frame = 0; // next frame of the tone
    Clock::time_point start;
    std::chrono::microseconds sentTime(0); // audio sent since the stream started

    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        const ToneFormat format = m_format;
        const bool wanted = m_enabled && isPlayable(format);
        if (!wanted && !streaming) {
            m_changed.wait(lock);
            continue;
        }
        // Released during the device calls, so the setters and stop() can take the mutex while one
        // is in progress.
        lock.unlock();
        try {
            if (!wanted) {
                m_device.pauseStream();
                streaming = false;
            } else {
                if (!streaming) {
                    m_device.openStream(format.channels, format.bitsPerSample, format.samplesPerSec);
                    m_device.startStream();
                    streaming = true;
                    start = Clock::now();
                    sentTime = std::chrono::microseconds(0);
                } else if (format != sent) {
                    // The pace carries on: the receiver keeps what it has queued.
                    m_device.setStreamFormat(format.channels, format.bitsPerSample, format.samplesPerSec);
                }
                sent = format;
                const std::size_t frames = static_cast<std::size_t>(sent.samplesPerSec / 50);
                m_device.sendAudio(packet(sent, frame, frames));
                frame += frames;
                // Counts the frames really sent, not a nominal 20 ms: 11025 Hz gives 220 frames,
                // or 19954 microseconds.
                sentTime += std::chrono::microseconds(static_cast<std::int64_t>(frames) * 1000000 / sent.samplesPerSec);
            }
        } catch (const std::exception&) {
            // The receiver is gone or refused: wait for the next enable.
            streaming = false;
            lock.lock();
            m_enabled = false;
            continue;
        }
        lock.lock();
        if (!streaming)
            continue;
        // After one or two 20 ms packets this is still start, so the first three go out at once;
        // after the third, 60 ms sent less 40 ms lead gives start + 20 ms.
        const Clock::time_point next = start + (sentTime > lead ? sentTime - lead : std::chrono::microseconds(0));
        // A new format ends the wait early, but its packet is still added to sentTime, so the
        // following wait grows by as much.
        m_changed.wait_until(lock, next, [&] { return m_stopping || !m_enabled || m_format != sent; });
    }
}

} // namespace TestPeer
