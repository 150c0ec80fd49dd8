#pragma once

#include <cstddef>
#include <cstdint>

namespace ZyrAudio {

// The capture PCM of the local sound card, as Recorder needs it: whether the
// machine has sound devices at all, opening "default" for non-blocking capture,
// the hardware set-up steps, interleaved reads and recovery. Errors are negative
// error numbers as ALSA gives them (-EAGAIN would block, -EPIPE overrun, ...).
// Backends: ALSA (AlsaCapturePcm) and, in tests, a scripted PCM. Owned by one
// Recorder and called on one thread at a time.
class CapturePcm
{
public:
    // The hardware set-up steps in the order they run.
    enum Step {
        StepDefaults,
        StepAccess,
        StepFormat,
        StepChannels,
        StepRate,
        StepBufferTime,
        StepPeriodTime,
        StepApply,
        StepsDone
    };

    virtual ~CapturePcm();

    // Whether the machine's sound device directory ("/dev/snd") is there.
    virtual bool devicesPresent() = 0;
    // Opens the "default" PCM for capture in non-blocking mode, with the
    // library's own error messages discarded meanwhile; 0 or a negative error.
    virtual int open() = 0;
    virtual bool isOpen() const = 0;
    // Interleaved signed 16-bit little-endian, channels, exactly rate, the
    // buffer and period times nearest to the given microseconds: the steps in
    // order up to the first that fails, which is answered (StepsDone: all ran).
    virtual Step configure(unsigned channels, unsigned rate, unsigned bufferTimeUs, unsigned periodTimeUs) = 0;
    // The values in force after configure; false when one cannot be read.
    virtual bool bufferTime(unsigned& microseconds) = 0;
    virtual bool periodTime(unsigned& microseconds) = 0;
    virtual bool rate(unsigned& samplesPerSec) = 0;
    // Reads up to frames frames into buffer: the frames read, or a negative error.
    virtual long read(std::uint8_t* buffer, std::size_t frames) = 0;
    // Makes the PCM ready to read again after an overrun.
    virtual int prepare() = 0;
    // Drops pending frames and closes; nothing when closed.
    virtual void close() = 0;
};

} // namespace ZyrAudio
