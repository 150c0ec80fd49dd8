#pragma once

#include <memory>

namespace ZyrAudio {

// The master playback volume of the receiver's audio output, 0.0 to 1.0.
// Backends: the ALSA mixer (AlsaMasterVolume) and, in tests, a recording one.
// Which thread calls it is the owner's to say; the process-wide instance below
// serialises its calls.
class MasterVolume
{
public:
    virtual ~MasterVolume();
    // False when there is no mixer to act on.
    virtual bool isOpen() const = 0;
    virtual double get() const = 0;
    virtual void set(double volume) = 0;
};

// The master volume of the default ALSA mixer's "Master" control (the first
// playback volume control when there is none of that name). Opened at
// construction; without a mixer isOpen() is false and nothing is changed.
class AlsaMasterVolume final : public MasterVolume
{
public:
    AlsaMasterVolume();
    ~AlsaMasterVolume() override;
    AlsaMasterVolume(const AlsaMasterVolume&) = delete;
    AlsaMasterVolume& operator=(const AlsaMasterVolume&) = delete;

    bool isOpen() const override;
    double get() const override;
    void set(double volume) override;

private:
    struct Mixer;
    std::unique_ptr<Mixer> m_mixer;
};

} // namespace ZyrAudio
