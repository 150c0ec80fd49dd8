#pragma once

#include "ISessionDisplayView.h"
#include "X11SpecialKeySequenceFilter.h"

#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QPointer>
#include <QRecursiveMutex>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <atomic>
#include <list>
#include <memory>
#include <vector>

typedef union _XEvent XEvent;

class X11QMouseEventTranslator;

namespace Utilities {
class Bitmap;
}

namespace Receiver {

class Colorizer;
class DecorationManager;
class KeybdMouseSession;
class DisplayModel;
class IReceiverSession;
class UserProperties;

// The widget that shows one session's frame buffer: it draws the model's
// rectangles straight into its own X window through the decoration manager
// (no Qt paint engine), draws the sender's cursor in software while the local
// pointer does not own the input floor, tints itself in Setup Mode and while
// the connection is unhealthy, chooses the initial remote resolution, and turns
// local input into remote input through the session's keyboard-and-mouse channel.
//
// Threads: made, shown, resized and deleted on the GUI thread. The model's
// bufferModify, bufferCopy, bufferChanged, bufferEnd and cursor-position
// signals reach paint, slotModify, slotCopy, slotEnd and slotSetCursorPosition
// on Ice dispatch threads; slotConnectionWarning and slotConnectionOk run on the
// session's connection-status thread; everything else on the GUI thread. Every
// draw and every member that drawing uses is guarded by the model's recursive
// mutex; geometry changes are posted to the GUI thread (ResizeEvent). Xlib is
// initialised for threads at start-up, so any of these threads may draw.
// Ownership: the session's view factory makes it without a parent; the session
// window adopts it and deletes it with itself. The view owns its save-under
// bitmap, forbidden cursor and decoration manager; it does not own the model.
// When the session deletes the model while a window still holds the view, the
// view touches the model no more: its operations then do nothing (accessors
// answer from its own members).
class DisplayView : public QWidget, public ISessionDisplayView
{
    Q_OBJECT

public:
    // Posted to itself by slotResolutionModified: the new remote size.
    class ResizeEvent;
    // Posted to itself when the local lock-key state may have changed.
    class UpdateToggleStateEvent;

    DisplayView(IReceiverSession& session, QWidget* parent, const char* name, DisplayModel* model);
    ~DisplayView() override;
    DisplayView(const DisplayView&) = delete;
    DisplayView& operator=(const DisplayView&) = delete;

    // What the session uses (ISessionDisplayView).
    QObject* viewObject() override { return this; }
    QWidget* viewWidget() override { return this; }
    // GUI thread, after each connect: the preferred or the receiver's resolution
    // when the settings ask for one, else the sender's; writes the accepted size.
    void setup(int& width, int& height) override;
    void setVisible(bool visible) override { QWidget::setVisible(visible); }
    void activateWindow() override { QWidget::activateWindow(); }

    // Appearance. setHighlightColor stores the Setup Mode tint (no redraw);
    // setHighlightColorEnable shows or removes it at once (not while the warning
    // overlay is on).
    void setHighlightColor(double alpha, int red, int green, int blue);
    void setHighlightColorEnable(bool on);
    void enableColorizer(bool on);

    // Session lifecycle (GUI thread, called by the UI director).
    void connected();
    void disconnected();

    // Input (GUI thread).
    void enableInput(bool enabled);
    void setGameMode(bool on);
    void toggleGameMode();
    void enableHotkeysGameMode(bool enable);

    // The model's frame buffer; read it only under the model's mutex.
    Utilities::Bitmap* getBitmap() const;
    // The frame buffer's size, read under the model's mutex (any thread).
    QSize getFrameBufferSize() const;
    int getSessionId() const;
    IReceiverSession& session() const { return m_session; }

signals:
    void signalQuasiMode(bool on);
    void signalQuasiKey(int key);
    void signalHandleEvent();
    void signalFocusIn(DisplayView* view);
    void signalMouseMoveEvent(QMouseEvent* event);

public slots:
    void paint();
    void slotEnd();
    void slotCopy(int x, int y, int width, int height);
    void slotModify(int x, int y, int width, int height);
    void slotResolutionModified(int width, int height);
    void slotSendCtrlAltDel();
    void slotSetCursorShape();
    void slotSetCursorPosition();
    void slotQuasiSequenceActivated(int id);
    void slotQuasiSequenceDeactivated(int id);
    void slotQuasiMode(bool on);
    void slotQuasiKey(unsigned short key);
    void slotFloorOwnerChanged();
    void slotConnectionOk(IReceiverSession& session);
    void slotConnectionWarning(IReceiverSession& session);
    void slotMapCtrlAltEnd(bool mapSequence);
    void slotSetConnectionWarningColor(uint color);
    void slotSetQuasiSequence(QString text);
    void slotEnableSendFirstKeyInASequence(bool enable);
    void slotEnableKeyRepeatInASequence(bool enable);

protected:
    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;
    QPaintEngine* paintEngine() const override { return nullptr; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent*) override {}

public:
    // The X events of this view while it has the focus (Qt 5 hands them over
    // as xcb events to an application filter, which turns key events into
    // XEvents). Keys reach the sender only here; true: the event was consumed.
    // Mouse button presses pass here too, before the mouse handlers send them.
    bool x11Event(XEvent* event);

protected:

private:
    // The software cursor's three steps, which paint and the cursor slots run
    // in this order. Callers hold the model's mutex.
    // Draws the sender's cursor into the frame buffer at its position, the
    // pixels under it kept in the save-under bitmap. Nothing without masks or
    // without a frame buffer.
    void bltCursorToVFrameBuffer();
    // Shows the bounding rectangle of the previous and the current cursor
    // rectangle: the old cursor image goes and the new one comes in one copy.
    void bltCursorToWindow();
    // Puts the save-under bitmap back into the frame buffer, which then holds
    // no cursor pixels, and waits until the X server has handled every request.
    void cleanCursorFromVFrameBuffer();
    // The session deleted the model: the view only waits to be deleted itself.
    bool modelGone() const { return m_modelAlive.isNull(); }
    // The model's mutex, or null once the model is gone (no drawing thread is
    // left then); for QMutexLocker, which takes null as nothing to lock.
    QRecursiveMutex* modelMutex() const;
    bool isSoftwareCursorUsed() const;
    // Shows (x, y, width, height) of the frame buffer through the decorators.
    void showRect(int x, int y, int width, int height);
    void showWholeFrame();
    // Draw into the frame buffer, show to the window, restore.
    void moveSoftwareCursor();
    void updateCursor();
    void applyPointerEcho();
    void sendMouseEvent(QMouseEvent* event);
    void sendHeldKeyEvents(KeybdMouseSession& channel, bool& result);
    void checkLockKey(XEvent* event);
    void installKeyEventFilter();
    unsigned long windowId() const;

    DisplayModel* m_model;
    Utilities::Bitmap* m_saveUnderBitmap = nullptr;
    IReceiverSession& m_session;
    bool m_isInputEnabled = true;
    QRect m_previousCursorRect{0, 0, 0, 0};
    QRect m_cursorRect{0, 0, 0, 0};
    QCursor* m_forbiddenCursor = nullptr;
    DecorationManager* m_decorationManager = nullptr;
    bool m_isConnectionWarningShown = false;
    bool m_isFullRepaintPending = false;
    bool m_isQuasiMode = false;
    unsigned int m_connectionWarningColor = 0x80B40000u;
    UserProperties* m_userProperties;
    X11QMouseEventTranslator* m_mouseTranslator = nullptr;
    X11SpecialKeySequenceFilter m_keyFilter;
    std::vector<XEvent> m_heldKeyEvents;
    double m_highlightAlpha = 0.5;
    int m_highlightRed = 128;
    int m_highlightGreen = 128;
    int m_highlightBlue = 128;
    bool m_isMouseSyncEnabled = false;
    std::list<QPoint> m_pendingPointerEchoes;
    bool m_isPointerWarpPending = false;
    QPoint m_pointerWarpPosition{0, 0};
    bool m_isGameMode = false;
    // Written under the model's mutex on the GUI thread, read without it first
    // by the drawing threads' colorizer slots.
    std::atomic<bool> m_isColorizerEnabled{false};
    std::shared_ptr<Colorizer> m_colorizer;
    // The X window id, taken on the GUI thread, for drawing threads.
    unsigned long m_windowId = 0;
    // Turns null when the session deletes the model before the window deletes
    // the view; from then on nothing here touches the model (modelGone).
    QPointer<QObject> m_modelAlive;
    // Hands this view's key events to x11Event while it has the focus.
    std::unique_ptr<QAbstractNativeEventFilter> m_nativeKeys;
};

} // namespace Receiver
