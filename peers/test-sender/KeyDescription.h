#pragma once

#include <KeybdMouseSessionIceIntf.h>

#include <string>

namespace TestPeer {

// A key event as the test sender's call log shows it, readable by a person
// watching the log and exact enough for a test: "down U+0061 'a'", "up special
// 41 F10", "down keysym 0xffbd keypad". Pure; any thread.
std::string describeKeyEvent(const ZyrKeybdMouse::IKeyInputEvent& event);

} // namespace TestPeer
