#pragma once

namespace ZyrAudio {

// The local audio devices the audio classes ask for by number. Player,
// recorder and the mixer's output selection take AudioDeviceDefault only; the
// mixer's input selection takes AudioDeviceMixerInput only; nothing takes
// AudioDeviceAlternative. Every other value is refused by all of them.
enum AudioDevice {
    AudioDeviceDefault = 0,
    AudioDeviceMixerInput = 2,
    AudioDeviceAlternative = 4,
};

} // namespace ZyrAudio
