#pragma once

namespace ZyrAudio {

// How the speaker half plays the sender's audio; the device factory asks for 0.
enum PlayMode { PlayModeDefault = 0 };
// How the microphone half records; the device factory asks for 0.
enum RecordMode { RecordModeDefault = 0 };

} // namespace ZyrAudio
