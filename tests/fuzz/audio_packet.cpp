// Feeds a sender's stream format, volume and packet to the resampler, as the
// player and the microphone path set it up. Layout: byte 0 the channel count
// (any value), bytes 1-3 the input rate and 4-6 the output rate (little-endian,
// 24 bits), bytes 7-10 the volume as a float's bits, byte 11 chooses float
// output and another output channel count; the rest is the packet. Whatever
// comes in, the output has the size the resampler announced for it, and the
// answer for the size comes before any allocation (the player refuses a packet
// longer than its work buffer on that answer).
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

    ZyrAudio::Resampler resampler;
    resampler.setInputFormat(static_cast<std::uint64_t>(channels), ZyrAudio::Type16Bit, inputRate);
    const std::uint64_t outputChannels = static_cast<std::uint64_t>(channels ^ (data[11] >> 1 & 3));
    const bool outputTaken =
        resampler.setOutputFormat(outputChannels, floatOutput ? ZyrAudio::TypeFloat : ZyrAudio::Type16Bit,
                                  outputRate) == 0;
    resampler.setVolume(volume);
    resampler.startStream();
    // The bare resampler trusts its caller with the size: keep it within reach.
    if (resampler.outputFrames(bytes) <= (1u << 16)) {
        std::vector<std::uint8_t> out;
        resampler.resample(packet, bytes, out);
        // A refused output format leaves no output frame at all.
        if (!out.empty() &&
            (!outputTaken || out.size() != resampler.outputFrames(bytes) * outputChannels * (floatOutput ? 4 : 2)))
            __builtin_trap();
        // Played samples stay within -1.0 to 1.0.
        if (!floatOutput)
            for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
                const float sample = static_cast<float>(static_cast<std::int16_t>(out[i] | (out[i + 1] << 8))) *
                                     3.0517578125e-05f;
                if (!(sample >= -1.0f && sample <= 1.0f))
                    __builtin_trap();
            }
    }
    return 0;
}
