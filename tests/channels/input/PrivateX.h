#pragma once

#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
struct _XkbDesc;
struct _XkbMapChanges;

namespace InputTest {

// The X server of this test process, started on first use (an Xvfb of its own,
// so that tests may change its keyboard map and lock state); its name, or empty
// when Xvfb cannot run. Lives until the process ends.
const std::string& privateDisplayName();

// A new connection to that server; the caller closes it. Null without one.
Display* openPrivateDisplay();

// The keysyms of one key code (plain, shifted), set on the server for the
// object's lifetime and put back after. A connection opened after it sees the
// new map (Xlib reads a connection's map once). The server gives a key of two
// keypad keysyms the keypad's levels (the second under Num Lock); shiftLevel
// makes Shift choose the second keysym whatever the keysyms.
class KeymapChange
{
public:
    KeymapChange(Display* control, int keycode, const std::vector<unsigned long>& keysyms,
                 bool shiftLevel = false);
    ~KeymapChange();
    KeymapChange(const KeymapChange&) = delete;
    KeymapChange& operator=(const KeymapChange&) = delete;

private:
    void setKeyType(int type);
    void setExplicitType(_XkbDesc* xkb, _XkbMapChanges& changes, bool on) const;

    Display* m_control;
    int m_keycode;
    std::vector<unsigned long> m_saved;
    bool m_typeChanged = false;
};

// A key code without any keysym on the server (none of 8).
int spareKeycode(Display* display, int after = 200);

// Gives keysym a spare key code for good, when the server's map has none; its
// key code (0 when none was free).
int mapKeysym(Display* display, unsigned long keysym);

// A key event as the X server would deliver it on display.
XEvent keyEvent(Display* display, bool press, unsigned int keycode, unsigned int state = 0);

} // namespace InputTest
