#pragma once

#include "WindowSelectWidget.h"

#include <memory>

class QAbstractNativeEventFilter;

typedef union _XEvent XEvent;

namespace Receiver {

// The window picker on X11: it grabs the keyboard from its first show (once its
// window is on the screen) until it goes, and reads the raw key releases (digits by the key's plain or shifted
// symbol, Tab; any other key activates the highlighted window). A picker that
// could not lay out its views never grabs.
// Threads: GUI thread. Ownership: as WindowSelectWidget.
class X11WindowSelectWidget final : public WindowSelectWidget
{
    Q_OBJECT

public:
    X11WindowSelectWidget(IUiDirector* director, std::vector<DisplayView*> views, QWidget* parent,
                          const char* name);
    ~X11WindowSelectWidget() override;

    // The X key events of the picker's window: every press is consumed, every
    // release becomes a key release of the picker. True: consumed.
    bool x11Event(XEvent* event);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A key release of key, without modifiers or text, to keyReleaseEvent.
    void releaseKey(int key);
    // Grabs the keyboard, trying again shortly while the window is not yet viewable.
    void grabKeyboardWhenViewable(int attemptsLeft);

    std::unique_ptr<QAbstractNativeEventFilter> m_keys;
    bool m_isGrabbed = false;
};

} // namespace Receiver
