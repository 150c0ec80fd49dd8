#pragma once

namespace ZyrAudio {

// How the speaker half plays the sender's audio: PlayDefault through the JACK
// player (the device factory asks for it); any other value plays nothing.
enum PlayMode { PlayDefault = 0 };
// How the microphone half records; the device factory asks for 0.
enum RecordMode { RecordModeDefault = 0 };

} // namespace ZyrAudio
