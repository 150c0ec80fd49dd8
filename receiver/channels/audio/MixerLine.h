#pragma once

namespace ZyrAudio {

// The lines of a mixer. The master playback line is the only one this
// receiver's mixer handles; every operation given another value fails.
enum MixerLine {
    MixerLineMaster = 0,
};

} // namespace ZyrAudio
