#pragma once

class QObject;

namespace Receiver {

class DisplayView;
class DisplayViewWindow;

// What a session window and the window picker need of the UI director: the two
// toolbar actions, the shared global handlers the toolbar's controls write
// through, and whether a view's session is connected. The UI
// director implements it (IUiDirector derives from it), so the windows library
// does not depend on the director library.
// Threads: GUI thread. Ownership: the director outlives its windows; the
// handlers returned belong to the director.
class ISessionWindowDirector
{
public:
    virtual ~ISessionWindowDirector() = default;

    // Disconnects the window's session at once, without a question.
    virtual void disconnect(DisplayViewWindow* window) = 0;
    virtual void sendCtrlAltDel(DisplayViewWindow* window) = 0;
    // Handlers with a slotUiHandler(bool) (borders, snap, boost) or
    // slotUiHandler(int) (image quality); null when the director has none.
    virtual QObject* getBordersHandler() = 0;
    virtual QObject* getSnapHandler() = 0;
    virtual QObject* getImageCodecQualityHandler() = 0;
    virtual QObject* getImageCodecIsBoostEnabledHandler() = 0;
    // Whether the session of view is connected.
    virtual bool isConnected(DisplayView* view) = 0;
};

} // namespace Receiver
