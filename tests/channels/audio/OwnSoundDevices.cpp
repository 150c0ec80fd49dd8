/*
 * Supplies createRecorder and createMixer for a test program and lets a test swap in its own
 * devices while it runs. OwnRecorders and OwnMixer set and clear two globals under one mutex. A
 * recorder is chosen when createRecorder is called, but a mixer is chosen anew at each operation,
 * because createMixer returns a forwarder that asks currentMixer every time. A mixer obtained
 * before an OwnMixer existed therefore follows it too.
 */
#include "OwnSoundDevices.h"

#include "AlsaCapturePcm.h"
#include "AlsaMixerControls.h"
#include "Mixer.h"
#include "Recorder.h"

#include <memory>
#include <mutex>

namespace AudioTest {

namespace {

std::mutex g_mutex;
std::function<ZyrAudio::IRecorderPtr()> g_makeRecorder; // empty: the receiver's own
ZyrAudio::IMixerPtr g_mixer;                            // null: the receiver's own

// Builds the ALSA mixer at first need and keeps it until an OwnMixer replaces it. The returned
// pointer shares ownership, so the mixer survives the operation even if it is swapped out
// meanwhile.
ZyrAudio::IMixerPtr currentMixer()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_mixer)
        g_mixer = std::make_shared<ZyrAudio::Mixer>(
            std::unique_ptr<ZyrAudio::MixerControls>(new ZyrAudio::AlsaMixerControls));
    return g_mixer;
}

// The mixer createMixer makes: whatever mixer is current when it is asked.
class ForwardingMixer final : public ZyrAudio::IMixer
{
public:
    std::int32_t setOutputDevice(ZyrAudio::AudioDevice d) override { return currentMixer()->setOutputDevice(d); }
    std::int32_t setInputDevice(ZyrAudio::AudioDevice d) override { return currentMixer()->setInputDevice(d); }
    std::int32_t getVolume(ZyrAudio::MixerLine l, double* v) override { return currentMixer()->getVolume(l, v); }
    std::int32_t setVolume(ZyrAudio::MixerLine l, double v) override { return currentMixer()->setVolume(l, v); }
    std::int32_t getMute(ZyrAudio::MixerLine l, std::uint64_t* m) override { return currentMixer()->getMute(l, m); }
    std::int32_t setMute(ZyrAudio::MixerLine l, std::uint64_t m) override { return currentMixer()->setMute(l, m); }
    std::int32_t setInput(ZyrAudio::MixerLine l) override { return currentMixer()->setInput(l); }
};

} // namespace

OwnRecorders::OwnRecorders(std::function<ZyrAudio::IRecorderPtr()> make)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_makeRecorder = std::move(make);
}

// Goes back to the default and not to an earlier OwnRecorders, so two of them must not overlap.
OwnRecorders::~OwnRecorders()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_makeRecorder = nullptr;
}

OwnMixer::OwnMixer(ZyrAudio::IMixerPtr mixer)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_mixer = std::move(mixer);
}

OwnMixer::~OwnMixer()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The next operation on a forwarder then builds a fresh ALSA mixer.
    g_mixer = nullptr;
}

} // namespace AudioTest

namespace ZyrAudio {

IRecorderPtr createRecorder()
{
    // Copied under the lock and called after it is released, so make may take its time or use this
    // file's functions without a deadlock.
    std::function<IRecorderPtr()> make;
    {
        std::lock_guard<std::mutex> lock(AudioTest::g_mutex);
        make = AudioTest::g_makeRecorder;
    }
    return make ? make() : std::make_shared<Recorder>(0, std::unique_ptr<CapturePcm>(new AlsaCapturePcm));
}

IMixerPtr createMixer()
{
    return std::make_shared<AudioTest::ForwardingMixer>();
}

} // namespace ZyrAudio
