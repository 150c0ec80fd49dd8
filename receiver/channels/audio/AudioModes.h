#pragma once

namespace ZyrAudio {

// How the speaker half plays the sender's audio: PlayDefault through the JACK
// player (the device factory asks for it); any other value plays nothing.
enum PlayMode { PlayDefault = 0 };
// How the microphone half records: RecordModeDefault through the mixer's input
// device (which no recorder of this platform takes, so nothing is captured; the
// device factory asks for it), RecordModeCapture through the capture device.
// Any other value records nothing.
enum RecordMode { RecordModeDefault = 0, RecordModeCapture = 1 };

} // namespace ZyrAudio
