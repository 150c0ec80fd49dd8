#pragma once

#include "IMixer.h"
#include "IRecorder.h"

#include <functional>

namespace AudioTest {

// The sound devices of a test program of its own: OwnSoundDevices.cpp, compiled
// into the program itself (not taken from a library), defines the receiver's
// createRecorder and createMixer in place of the library's, so that every
// recorder and mixer the receiver makes in the program is the program's. They
// make what the receiver makes (the ALSA recorder with device id 0, a mixer over
// ALSA's) unless a test hands out its own meanwhile.

// For its lifetime, createRecorder answers make().
class OwnRecorders final
{
public:
    explicit OwnRecorders(std::function<ZyrAudio::IRecorderPtr()> make);
    ~OwnRecorders();
    OwnRecorders(const OwnRecorders&) = delete;
    OwnRecorders& operator=(const OwnRecorders&) = delete;
};

// For its lifetime, the mixers createMixer made (the receiver keeps one for the
// whole process) pass every operation to mixer.
class OwnMixer final
{
public:
    explicit OwnMixer(ZyrAudio::IMixerPtr mixer);
    ~OwnMixer();
    OwnMixer(const OwnMixer&) = delete;
    OwnMixer& operator=(const OwnMixer&) = delete;
};

} // namespace AudioTest
