#pragma once

#include "SpecialKeySequenceFilter.h"

typedef union _XEvent XEvent;

// The X11 front end of the hot-key filter: classifies the X events of a display
// view's window into key event codes and verdicts, and keeps the keyboard
// grabbed by the focus widget while a modifier key is down, so that key
// combinations reach the view instead of the window manager.
//
// Threads: GUI thread only (the view's X event filter). Embedded in the view.
class X11SpecialKeySequenceFilter : public SpecialKeySequenceFilter
{
    Q_OBJECT

public:
    X11SpecialKeySequenceFilter();
    ~X11SpecialKeySequenceFilter() override;

    // The verdict for one X event of the view's window (a Verdict value).
    // Key releases of ordinary keys become signalQuasiKey in Setup Mode.
    int filterX11Event(XEvent* event);

private:
    int classifyKeyEvent(bool press, unsigned long keysym);
    void followModifierGrab(bool press);

    int m_modifierHoldCount = 0;
};
