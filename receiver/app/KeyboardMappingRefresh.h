#pragma once

#include <cstdint>

typedef struct _XDisplay Display;

namespace Receiver {

// What a MappingNotify event of the X server says changed.
struct KeyboardMappingChange
{
    std::uint8_t request = 0; // MappingModifier, MappingKeyboard or MappingPointer
    std::uint8_t firstKeycode = 0;
    std::uint8_t count = 0;
};

// Xlib keeps its own copy of the keyboard map per connection and renews it only
// for the MappingNotify events it reads itself. Qt reads the server's events
// through xcb, so Xlib never sees them: without this call a key looked up
// through that connection (XLookupString) keeps the keysym of the layout it
// first loaded after the user switches layouts.
void refreshKeyboardMapping(Display* display, const KeyboardMappingChange& change);

} // namespace Receiver
