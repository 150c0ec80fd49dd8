#pragma once

typedef struct _XDisplay Display;
typedef unsigned long XID;

// The display the arguments name (the word after the first "-display"), else
// DISPLAY; null when neither names one. Points into argv or the environment.
const char* requestedDisplayName(int argc, char** argv);

// The X display, visual and colormap with which the receiver creates its Qt
// application: the display named by "-display" or DISPLAY, and its first 24-bit
// (else 16-bit) TrueColor visual with a colormap of its own. Lives on the stack
// of the application's run step, main thread; the display stays open (the
// application closes it when it ends).
class XParams final
{
public:
    XParams(int& argc, char** argv);

    Display* getDisplay() const { return m_display; }
    // The chosen visual (an Xlib Visual*), or null.
    void* getVisual() const { return m_visual; }
    XID getColormap() const { return m_colormap; }

private:
    Display* m_display = nullptr;
    void* m_visual = nullptr;
    XID m_colormap = 0;
    XID m_rootWindow = 0;
    int m_screen = 0;
    // From the arguments or the environment; null when none.
    const char* m_displayName = nullptr;
};
