#pragma once

#include <Ice/BuiltinSequences.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace TestPeer {

class SenderSpeakerDevice;

// A recording format as the receiver asks for it.
struct ToneFormat
{
    short channels = 0;
    short bitsPerSample = 0;
    int samplesPerSec = 0;
    bool operator==(const ToneFormat& o) const
    {
        return channels == o.channels && bitsPerSample == o.bitsPerSample && samplesPerSec == o.samplesPerSec;
    }
    bool operator!=(const ToneFormat& o) const { return !(*this == o); }
};

// Streams a known tone to the receiver's speakers through a SenderSpeakerDevice:
// while the channel is enabled and a recording format is known, it opens and
// starts the stream in that format and appends packets of 20 ms at the pace of
// real time, kLeadPackets ahead of it; a new format goes out as setStreamFormat
// and the tone carries on in it at the same pace;
// disabling the channel pauses the stream and stops the packets. A failed call
// (the receiver gone) ends the stream until the next enable.
// The tone: left 4000 + 3000 sin(2 pi 440 t), right -(4000 + 3000 sin(2 pi 660 t)),
// never zero, so a listener can tell it from silence sample by sample.
// Threads: setEnabled and setFormat from dispatch threads, stop from the owner;
// the stream runs on a thread of its own, started on first use.
class ToneStreamer final
{
public:
    static constexpr int kLeadPackets = 2;

    explicit ToneStreamer(SenderSpeakerDevice& device);
    ~ToneStreamer();
    ToneStreamer(const ToneStreamer&) = delete;
    ToneStreamer& operator=(const ToneStreamer&) = delete;

    void setEnabled(bool enabled);
    void setFormat(const ToneFormat& format);
    // Ends the stream thread (waits for it). Idempotent.
    void stop();

    // frames frames of the tone in format, from frame number first on.
    static Ice::ByteSeq packet(const ToneFormat& format, std::uint64_t first, std::size_t frames);

private:
    void run();
    void startThread();

    SenderSpeakerDevice& m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_enabled = false;
    bool m_stopping = false;
    ToneFormat m_format;
    std::thread m_thread;
};

} // namespace TestPeer
