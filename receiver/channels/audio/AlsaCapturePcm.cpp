/*
 * Opens, sets up and reads the default ALSA capture PCM, reporting trouble through return values
 * instead of exceptions. The calls share one handle: open comes first, then configure, and only
 * then can the values in force be queried and frames read. Each set-up or query works on its own
 * parameter set, freed on return.
 */
#include "AlsaCapturePcm.h"

#include "AlsaErrorHandler.h"

#include <alsa/asoundlib.h>
#include <sys/stat.h>

namespace ZyrAudio {

namespace {

// Runs snd_pcm_hw_params on a parameter set made for the call.
class HardwareParameters final
{
public:
    // The result is not checked here: after a failed allocation the pointer is null, which users
    // test through get().
    HardwareParameters() { snd_pcm_hw_params_malloc(&m_params); }
    ~HardwareParameters() { snd_pcm_hw_params_free(m_params); }
    HardwareParameters(const HardwareParameters&) = delete;
    HardwareParameters& operator=(const HardwareParameters&) = delete;
    snd_pcm_hw_params_t* get() const { return m_params; }

private:
    snd_pcm_hw_params_t* m_params = nullptr;
};

} // namespace

CapturePcm::~CapturePcm() = default;

AlsaCapturePcm::~AlsaCapturePcm()
{
    // Named with its class because a virtual call from a destructor never reaches a further
    // derived class.
    AlsaCapturePcm::close();
}

bool AlsaCapturePcm::devicesPresent()
{
    struct stat status;
    return ::stat("/dev/snd", &status) == 0;
}

int AlsaCapturePcm::open()
{
    // Releases a handle from an earlier open, which the next call would otherwise overwrite and
    // leak.
    close();
    // The handler is set library-wide, so it is installed only around the open. Passing null
    // afterwards restores ALSA's default handler, whether or not the open succeeded.
    snd_lib_error_set_handler(&AlsaErrorHandler::lumo_error_handler);
    const int result = snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (result < 0)
        m_pcm = nullptr;
    snd_lib_error_set_handler(nullptr);
    return result;
}

// Each step narrows the set p, and only snd_pcm_hw_params applies it to the PCM. StepDefaults also
// answers a closed PCM or a failed allocation.
CapturePcm::Step AlsaCapturePcm::configure(unsigned channels, unsigned rate, unsigned bufferTimeUs,
                                           unsigned periodTimeUs)
{
    if (!m_pcm)
        return StepDefaults;
    HardwareParameters parameters;
    snd_pcm_hw_params_t* p = parameters.get();
    if (!p || snd_pcm_hw_params_any(m_pcm, p) < 0)
        return StepDefaults;
    if (snd_pcm_hw_params_set_access(m_pcm, p, SND_PCM_ACCESS_RW_INTERLEAVED) < 0)
        return StepAccess;
    if (snd_pcm_hw_params_set_format(m_pcm, p, SND_PCM_FORMAT_S16_LE) < 0)
        return StepFormat;
    if (snd_pcm_hw_params_set_channels(m_pcm, p, channels) < 0)
        return StepChannels;
    // Direction 0 demands the exact rate: a PCM that cannot run at 44100 when asked for it gives
    // StepRate, not a nearby rate.
    if (snd_pcm_hw_params_set_rate(m_pcm, p, rate, 0) < 0)
        return StepRate;
    int direction = 0;
    // The time chosen is written to the local parameter, so the caller learns it only through
    // bufferTime().
    if (snd_pcm_hw_params_set_buffer_time_near(m_pcm, p, &bufferTimeUs, &direction) < 0)
        return StepBufferTime;
    // Reset because the call above may have stored its rounding direction here.
    direction = 0;
    if (snd_pcm_hw_params_set_period_time_near(m_pcm, p, &periodTimeUs, &direction) < 0)
        return StepPeriodTime;
    if (snd_pcm_hw_params(m_pcm, p) < 0)
        return StepApply;
    return StepsDone;
}

namespace {

// One value of the parameters in force on pcm, read by get.
template <class Get> bool current(snd_pcm_t* pcm, unsigned& value, Get get)
{
    if (!pcm)
        return false;
    HardwareParameters parameters;
    // Fails when no parameters have been applied yet, so queries before a successful configure
    // give false.
    if (!parameters.get() || snd_pcm_hw_params_current(pcm, parameters.get()) < 0)
        return false;
    return get(parameters.get(), value) >= 0;
}

} // namespace

bool AlsaCapturePcm::bufferTime(unsigned& microseconds)
{
    return current(m_pcm, microseconds, [](snd_pcm_hw_params_t* p, unsigned& v) {
        int direction = 0;
        return snd_pcm_hw_params_get_buffer_time(p, &v, &direction);
    });
}

bool AlsaCapturePcm::periodTime(unsigned& microseconds)
{
    return current(m_pcm, microseconds, [](snd_pcm_hw_params_t* p, unsigned& v) {
        int direction = 0;
        return snd_pcm_hw_params_get_period_time(p, &v, &direction);
    });
}

bool AlsaCapturePcm::rate(unsigned& samplesPerSec)
{
    return current(m_pcm, samplesPerSec, [](snd_pcm_hw_params_t* p, unsigned& v) {
        int direction = 0;
        return snd_pcm_hw_params_get_rate(p, &v, &direction);
    });
}

long AlsaCapturePcm::read(std::uint8_t* buffer, std::size_t frames)
{
    if (!m_pcm)
        return -EBADFD;
    // Counts frames, not bytes: with 16-bit samples, 160 stereo frames need 160 * 2 * 2 = 640
    // bytes in buffer.
    return snd_pcm_readi(m_pcm, buffer, frames);
}

int AlsaCapturePcm::prepare()
{
    return m_pcm ? snd_pcm_prepare(m_pcm) : -EBADFD;
}

void AlsaCapturePcm::close()
{
    if (!m_pcm)
        return;
    snd_pcm_drop(m_pcm);
    snd_pcm_close(m_pcm);
    // Makes isOpen() false and a further close(), the destructor's included, do nothing.
    m_pcm = nullptr;
}

} // namespace ZyrAudio
