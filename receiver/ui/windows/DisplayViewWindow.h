#pragma once

#include "MenubarVisibilityStateMachine.h"

#include <QByteArray>
#include <QCursor>
#include <QPoint>
#include <QScrollArea>
#include <QString>

#include <memory>

namespace Receiver {

class DisplayView;
class DisplayViewMenubar;
class HighlightColorHandler;
class IReceiverSession;
class IScreenGeometry;
class IUiDirector;
class IsHighlightColorEnabledHandler;
class IsRemoteDisplayWindowVisibleHandler;
class LensIsEnabledHandler;
class RemoteDisplayWindowXHandler;
class RemoteDisplayWindowYHandler;
class ScrollBarIsEnabledHandler;
class ScrollXHandler;
class ScrollYHandler;
class SnapHelper;
class UserProperties;

// The top-level window of one session: a scroll area hosting the session's
// display view with the session toolbar over its top edge. It follows the
// remote resolution and never grows beyond it, places the view by the scroll
// settings and the sender's lens, shows its toolbar on request or when the
// pointer rests at its top edge (MenubarVisibilityStateMachine), runs the
// toolbar's controls (Disconnect, Ctrl-Alt-Del, borders, snap, image quality,
// Boost, readouts), keeps its position in the session's settings (checked
// against the screens when shown), switches between a bordered and a borderless
// window (dragged by the toolbar, the window manager bypassed meanwhile, edges
// snapping to the screens' edges) and asks before a close disconnects the
// session.
//
// Threads: GUI thread, except slotResolutionModified, slotLensModified and
// slotCodecChanged, which any thread may call (they only post an event).
// Ownership: made by the UI director without a parent; owns its toolbar and,
// after setDisplayViewWidget, the view and the session's window setting handlers
// (deleted with the window). The director must outlive it.
class DisplayViewWindow : public QScrollArea
{
    Q_OBJECT

public:
    explicit DisplayViewWindow(IUiDirector& director);
    ~DisplayViewWindow() override;
    DisplayViewWindow(const DisplayViewWindow&) = delete;
    DisplayViewWindow& operator=(const DisplayViewWindow&) = delete;

    // Hosts view (once), creates the per-session settings with their handlers and
    // gives the window its first geometry; the window stays hidden.
    void setDisplayViewWidget(DisplayView* view);
    DisplayView* getDisplayView() const { return m_displayView; }
    // The handlers of the session's window settings; null before a view is hosted.
    virtual HighlightColorHandler* getHighlightColorHandler() const;
    virtual IsHighlightColorEnabledHandler* getIsHighlightColorEnabledHandler() const;
    virtual IsRemoteDisplayWindowVisibleHandler* getIsRemoteDisplayWindowVisibleHandler() const;
    virtual ScrollBarIsEnabledHandler* getScrollBarIsEnabledHandler() const;
    virtual ScrollXHandler* getScrollXHandler() const;
    virtual ScrollYHandler* getScrollYHandler() const;
    virtual LensIsEnabledHandler* getLensIsEnabledHandler() const;
    virtual RemoteDisplayWindowXHandler* getRemoteDisplayWindowXHandler() const;
    virtual RemoteDisplayWindowYHandler* getRemoteDisplayWindowYHandler() const;

    // Placement. The settings X and Y hold the frame's position on the desktop.
    // A visible window away from them is checked and moved there.
    void moveWindowToPreferredPosition();
    // Writes position into X and Y when the client area shows at least 41 x 41
    // pixels on the screen holding position, else (0, 0).
    void validatePreferredPosition(const QPoint& position);
    void validatePreferredPosition();
    void updateRemoteDisplayWindowPositionProperties(const QPoint& position) const;
    int getRemoteDisplayWindowX() const;
    int getRemoteDisplayWindowY() const;
    int getScrollX() const;
    int getScrollY() const;

    // The session connected or reconnected: host label, then show().
    void connected(QString hostname);

    // Toolbar visibility.
    void showMenubar(bool show);
    void toggleMenubar();
    void enableMenubar(bool on);

    // Toolbar controls.
    void enableBorders(bool on);
    void enableBordersButton(bool on);
    void enableSnapButton(bool on);
    void enableSnap(bool on);
    void showCodecControls(bool on);
    void updateCodecControls(int quality);
    void enableImageCodecQualitySlider(bool on);
    void enableImageCodec(bool on);
    void setImageCodecBoost(bool on);
    void enableImageCodecBoost(bool on);
    void validateImageQuality();

    // Scrolling and lens.
    void setScrollX(int);
    void setScrollY(int);
    void doScroll();
    bool isLensEnabled(IReceiverSession& session) const;
    int getLensXOffset() const;
    int getLensYOffset() const;

    // 0 Disconnect, 1 Cancel; 0 without asking when the warning is off.
    int getDisconnectWarningProp();

    virtual void enableX11WmBypass(bool on);
    virtual bool isBorderlessWindow();

signals:
    void signalBorders(bool on);
    void signalMoveEvent();
    void signalCycleSessionWindows();
    void signalOnShow();
    void signalOnHide();
    void signalOnResize();
    void signalOnScrollX();
    void signalOnScrollY();

public slots:
    void slotDisconnect();
    void slotQuasiMode(bool on);
    void slotDisconnected();
    void slotResolutionModified(int width, int height);
    void slotShowMenubar(bool on);
    void slotSetBandwidth(const QString& text);
    void slotSetNumUpdates(const QString& text);
    void slotSendCtrlAltDel();
    void show();
    void slotLensModified(IReceiverSession& session);
    void slotScrollX(int value);
    void slotScrollY(int value);
    void slotCodecChanged(IReceiverSession& session);
    void slotMouseMoveEvent(QMouseEvent* event);

protected:
    void customEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Watches the X events of a window awaiting its frame (placeKnownFrame).
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void doResolutionModified(int width, int height);
    // Makes the nine handlers of the session's window settings, adds the
    // settings (addPerSessionProperties) and binds each to its handler
    // (initDisplayViewSignals).
    void setupPerSessionProperties();
    // Adds the nine settings with their defaults and types, in the handlers'
    // order (one that exists keeps its value); then
    // initRemoteDisplayWindowXYPropertyValues.
    void addPerSessionProperties();
    // A session without a stored position takes the one recorded for its number
    // in RecentWindowPositions, or (0, 0).
    void initRemoteDisplayWindowXYPropertyValues();
    // Connects each setting's changes to its handler, in the same order.
    void initDisplayViewSignals();
    void connectToolbar();
    std::string sessionSetting(const char* templ) const;
    int sessionInt(const char* templ, int fallback) const;
    // The frame's left and top thickness (0 before the window manager framed it).
    QPoint frameOffset() const;
    // The same as the window system knows it now (the widget's copy may lag).
    QPoint systemFrameOffset() const;
    // Puts the frame at position, given the frame's thickness, and awaits the move.
    void moveFrameTo(const QPoint& position, const QPoint& offset);
    // Whether a move only reports the window manager framing a window that was
    // shown before its frame was known (then the frame is moved to the stored
    // position, and the moves on the way there are not stored).
    bool isFramingMove();
    // A window awaiting its frame whose client area stands at the stored
    // position: once the window system knows the frame, the frame goes there.
    // The window manager may frame the window without moving it, and then no
    // move tells (the widget's own idea of the frame may stay the old one).
    void placeKnownFrame();
    void endDrag();

    DisplayView* m_displayView = nullptr;
    DisplayViewMenubar* m_menubar = nullptr;
    bool m_isDragging = false;
    int m_dragPointerStartX = 0;
    int m_dragPointerStartY = 0;
    int m_dragWindowStartX = 0;
    int m_dragWindowStartY = 0;
    bool m_isSnapEnabled = true;
    IUiDirector& m_director;
    QCursor m_savedViewCursor;
    QCursor m_savedMenubarCursor;
    bool m_isWmBypassed = false;
    // Where a window shown before its frame was known stands in being framed.
    enum class Framing { Done, AwaitingFrame, AwaitingFrameMove };
    Framing m_framing = Framing::Done;
    QByteArray m_savedBorderedGeometry;
    MenubarVisibilityStateMachine m_menubarStateMachine;
    std::shared_ptr<IScreenGeometry> m_screenGeometry;
    std::shared_ptr<SnapHelper> m_snapHelper;
    UserProperties* m_userProperties;
    // The nine handlers of the session's window settings, owned; null until
    // setupPerSessionProperties. The destructor deletes them first.
    HighlightColorHandler* m_highlightColorHandler = nullptr;
    IsHighlightColorEnabledHandler* m_isHighlightColorEnabledHandler = nullptr;
    IsRemoteDisplayWindowVisibleHandler* m_isRemoteDisplayWindowVisibleHandler = nullptr;
    ScrollBarIsEnabledHandler* m_scrollBarIsEnabledHandler = nullptr;
    ScrollXHandler* m_scrollXHandler = nullptr;
    ScrollYHandler* m_scrollYHandler = nullptr;
    LensIsEnabledHandler* m_lensIsEnabledHandler = nullptr;
    RemoteDisplayWindowXHandler* m_remoteDisplayWindowXHandler = nullptr;
    RemoteDisplayWindowYHandler* m_remoteDisplayWindowYHandler = nullptr;
};

} // namespace Receiver
