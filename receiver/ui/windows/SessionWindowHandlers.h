#pragma once

#include "Property.h"

#include <memory>

namespace Receiver {

class DisplayViewWindow;
class HighlightColorHandler;
class IsHighlightColorEnabledHandler;
class IsRemoteDisplayWindowVisibleHandler;
class LensIsEnabledHandler;
class RemoteDisplayWindowXHandler;
class RemoteDisplayWindowYHandler;
class ScrollBarIsEnabledHandler;
class ScrollXHandler;
class ScrollYHandler;

// The nine per-session setting handlers of one session window, made in a fixed
// order (highlight colour, highlight on, visible, scroll bars, scroll x, scroll y,
// lens, x, y) once the window hosts its session's view; their settings are then
// registered in the same order (the catalogue's type and default; one that
// exists already, from the command line say, keeps its value); from
// connectSettings on each follows every change of its setting, whoever writes
// it. Neither applies anything: the window reads the settings itself when it is
// shown, scrolled and placed.
// Threads: GUI thread. Ownership: the window owns this and deletes it before
// itself; the getters' handlers live as long as this.
class SessionWindowHandlers final
{
public:
    // window must host its view already.
    explicit SessionWindowHandlers(DisplayViewWindow& window);
    ~SessionWindowHandlers();
    // Connects each setting's changes to its handler, in the same order.
    void connectSettings();
    SessionWindowHandlers(const SessionWindowHandlers&) = delete;
    SessionWindowHandlers& operator=(const SessionWindowHandlers&) = delete;

    HighlightColorHandler& highlightColor() const { return *m_highlightColor; }
    IsHighlightColorEnabledHandler& isHighlightColorEnabled() const
    {
        return *m_isHighlightColorEnabled;
    }
    IsRemoteDisplayWindowVisibleHandler& isVisible() const { return *m_isVisible; }
    ScrollBarIsEnabledHandler& scrollBarIsEnabled() const { return *m_scrollBarIsEnabled; }
    ScrollXHandler& scrollX() const { return *m_scrollX; }
    ScrollYHandler& scrollY() const { return *m_scrollY; }
    LensIsEnabledHandler& lensIsEnabled() const { return *m_lensIsEnabled; }
    RemoteDisplayWindowXHandler& x() const { return *m_x; }
    RemoteDisplayWindowYHandler& y() const { return *m_y; }

private:
    // Adds the handler's setting (the window's session's) with this default and
    // type; an existing one stays.
    template <class H>
    static void registerSetting(const H& handler, const char* defaultValue, ZyrUtilities::Property::Type type);
    template <class H> void follow(H& handler);

    std::unique_ptr<HighlightColorHandler> m_highlightColor;
    std::unique_ptr<IsHighlightColorEnabledHandler> m_isHighlightColorEnabled;
    std::unique_ptr<IsRemoteDisplayWindowVisibleHandler> m_isVisible;
    std::unique_ptr<ScrollBarIsEnabledHandler> m_scrollBarIsEnabled;
    std::unique_ptr<ScrollXHandler> m_scrollX;
    std::unique_ptr<ScrollYHandler> m_scrollY;
    std::unique_ptr<LensIsEnabledHandler> m_lensIsEnabled;
    std::unique_ptr<RemoteDisplayWindowXHandler> m_x;
    std::unique_ptr<RemoteDisplayWindowYHandler> m_y;
};

} // namespace Receiver
