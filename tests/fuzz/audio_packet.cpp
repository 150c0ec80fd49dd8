// Feeds a sender's stream format, volume and packet to the player's packet
// path and to the resampler on its own. Layout: byte 0 the channel count (any
// value), bytes 1-3 the input rate and 4-6 the output rate (little-endian,
// 24 bits), bytes 7-10 the volume as a float's bits, byte 11 chooses float
// output for the bare resampler; the rest is the packet. Whatever comes in, no
// queue holds more than its rings and nothing played leaves -1.0 to 1.0.
#include "PlaybackQueue.h"
#include "Resampler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::uint32_t rate24(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 12)
        return 0;
    const int channels = data[0];
    const std::uint32_t inputRate = rate24(data + 1);
    const std::uint32_t outputRate = rate24(data + 4);
    float volume;
    std::memcpy(&volume, data + 7, sizeof volume);
    const bool floatOutput = data[11] & 1;
    const std::uint8_t* packet = data + 12;
    const std::size_t bytes = size - 12;

    static ZyrAudio::PlaybackQueue* queue = [] {
        auto* made = new ZyrAudio::PlaybackQueue;
        made->allocate();
        return made;
    }();
    queue->setVolume(volume);
    queue->setFormat(channels, static_cast<int>(inputRate & 0x7fffff), outputRate);
    queue->start();
    queue->queuePacket(packet, bytes, channels);
    if (queue->queued() > ZyrAudio::PlaybackQueue::kRingFrames)
        __builtin_trap();
    static std::vector<float> left(9000), right(9000);
    queue->drain(left.data(), right.data(), left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        if (!(left[i] >= -1.0f && left[i] <= 1.0f && right[i] >= -1.0f && right[i] <= 1.0f))
            __builtin_trap();

    ZyrAudio::Resampler resampler;
    resampler.setInputFormat(static_cast<std::uint64_t>(channels), ZyrAudio::Type16Bit, inputRate);
    resampler.setOutputFormat(static_cast<std::uint64_t>(channels ^ (data[11] >> 1 & 3)),
                              floatOutput ? ZyrAudio::TypeFloat : ZyrAudio::Type16Bit, outputRate);
    resampler.setVolume(volume);
    resampler.startStream();
    // The bare resampler trusts its caller with the size: keep it within reach.
    if (resampler.outputFrames(bytes) <= (1u << 16)) {
        std::vector<std::uint8_t> out;
        resampler.resample(packet, bytes, out);
        if (out.size() != resampler.outputFrames(bytes) * resampler.outputChannels() * (floatOutput ? 4 : 2) &&
            !out.empty())
            __builtin_trap();
    }
    return 0;
}
