/*
 * Builds one line of text for a key event: its direction, its value written as the value type
 * calls for, and a mark for the keypad. The value part chooses between a name from a constant
 * table, a Unicode code point and a keysym number, with a plain number for other types.
 */
#include "KeyDescription.h"

#include <cstdio>

namespace TestPeer {

namespace {

// The special key values by ordinal, without their "Key" prefix.
// clang-format off
const char* const kKeyNames[] = {
    "None", "LeftAlt", "RightAlt", "LeftControl", "RightControl", "LeftShift", "RightShift",
    "LeftMeta", "RightMeta", "Menu", "BackSpace", "Tab", "Clear", "Return", "Pause", "CapsLock",
    "Escape", "Space", "PageUp", "PageDown", "End", "Home", "ArrowLeft", "ArrowUp", "ArrowRight",
    "ArrowDown", "Reserved26", "Reserved27", "Print", "Insert", "Delete", "Reserved31", "F1", "F2",
    "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16",
    "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24", "NumLock", "ScrollLock", "PadDivide",
    "PadMultiply", "PadSubtract", "PadAdd", "PadSeparator", "PadDecimal", "Pad0", "Pad1", "Pad2",
    "Pad3", "Pad4", "Pad5", "Pad6", "Pad7", "Pad8", "Pad9", "PadEnter", "Reserved75", "Reserved76",
    "Reserved77", "DeadCircumflex", "DeadAcute", "Reserved80", "Reserved81", "Reserved82",
};
// clang-format on

// The low 16 bits of value as four hexadecimal digits.
std::string hex(int value, bool upper)
{
    // The mask leaves at most four digits, so they and the terminating null fit; a value of -1
    // prints as ffff.
    char text[8];
    std::snprintf(text, sizeof text, upper ? "%04X" : "%04x",
                  static_cast<unsigned>(value) & 0xffffu);
    return text;
}

// The UTF-8 form of a code point below 0x10000.
std::string utf8(unsigned int ucs)
{
    std::string text;
    // One, two or three bytes by size: 0x61 stays 61, 0xE9 becomes C3 A9 and 0x20AC becomes E2 82
    // AC.
    if (ucs < 0x80) {
        text += static_cast<char>(ucs);
    } else if (ucs < 0x800) {
        text += static_cast<char>(0xC0 | (ucs >> 6));
        text += static_cast<char>(0x80 | (ucs & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (ucs >> 12));
        text += static_cast<char>(0x80 | ((ucs >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (ucs & 0x3F));
    }
    return text;
}

std::string describeValue(const ZyrKeybdMouse::IKeyInputEvent& event)
{
    // Counted from the table, so the range check below follows its length: 41 gives "special 41
    // F10", while 200 or a negative value gives "?" for the name.
    const int count = static_cast<int>(sizeof kKeyNames / sizeof kKeyNames[0]);
    switch (event.valueType) {
    case ZyrKeybdMouse::SpecialKeyValue:
        return "special " + std::to_string(event.value) + " " +
               (event.value >= 0 && event.value < count ? kKeyNames[event.value] : "?");
    case ZyrKeybdMouse::UnicodeValue: {
        const unsigned int ucs = static_cast<unsigned>(event.value) & 0xffffu;
        // Control characters could break up the log line and a lone surrogate has no valid UTF-8
        // form, so both appear as the number only: 0x0A gives "U+000A".
        const bool printable = ucs >= 0x20 && ucs != 0x7F && (ucs < 0x80 || ucs >= 0xA0) &&
                               (ucs < 0xD800 || ucs > 0xDFFF);
        return "U+" + hex(event.value, true) + (printable ? " '" + utf8(ucs) + "'" : std::string());
    }
    case ZyrKeybdMouse::KeysymValue:
        return "keysym 0x" + hex(event.value, false);
    default:
        return "reserved " + std::to_string(event.value);
    }
}

} // namespace

std::string describeKeyEvent(const ZyrKeybdMouse::IKeyInputEvent& event)
{
    // Every type other than KeyPressed reads as "up".
    std::string text = event.type == ZyrKeybdMouse::KeyPressed ? "down " : "up ";
    text += describeValue(event);
    if (event.keypad)
        text += " keypad";
    return text;
}

} // namespace TestPeer
