#pragma once

#include "MenubarVisibilityStateMachine.h"

#include <QByteArray>
#include <QCursor>
#include <QScrollArea>
#include <QString>

#include <memory>

namespace Receiver {

class DisplayView;
class DisplayViewMenubar;
class IReceiverSession;
class ISessionWindowDirector;
class SessionWindowHandlers;
class UserProperties;

// Posted by slotResolutionModified: the new remote size.
class ResolutionModifiedEvent;
// Posted by resizeEvent: the size to shrink back to.
class ResizeToMaxEvent;
// Posted by slotLensModified and slotCodecChanged.
class LensModifiedEvent;
class CodecChangedEvent;

// The top-level window of one session: a scroll area hosting the session's
// display view with the session toolbar over its top edge. It follows the
// remote resolution and never grows beyond it, places the view by the scroll
// settings and the sender's lens, runs the toolbar's controls (Disconnect,
// Ctrl-Alt-Del, borders, image quality, Boost, readouts), switches between a
// bordered and a borderless window (dragged by the toolbar, the window manager
// bypassed meanwhile) and asks before a close disconnects the session.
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
    explicit DisplayViewWindow(ISessionWindowDirector& director);
    ~DisplayViewWindow() override;
    DisplayViewWindow(const DisplayViewWindow&) = delete;
    DisplayViewWindow& operator=(const DisplayViewWindow&) = delete;

    // Hosts view (once), creates the per-session settings with their handlers and
    // gives the window its first geometry; the window stays hidden.
    void setDisplayViewWidget(DisplayView* view);
    DisplayView* getDisplayView() const { return m_displayView; }
    DisplayViewMenubar* getMenubar() const { return m_menubar; }
    // The handlers of the session's window settings; null before a view is hosted.
    SessionWindowHandlers* getSettingHandlers() const { return m_settingHandlers.get(); }

    // Placement: shows the window when the session's IsVisible setting says so.
    void moveWindowToPreferredPosition();
    void validatePreferredPosition();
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
    bool isWmBypassed() const { return m_isWmBypassed; }
    bool isDragging() const { return m_isDragging; }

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

private:
    void doResolutionModified(int width, int height);
    void setupPerSessionProperties();
    void connectToolbar();
    std::string sessionSetting(const char* templ) const;
    int sessionInt(const char* templ, int fallback) const;
    void endDrag();

    DisplayView* m_displayView = nullptr;
    DisplayViewMenubar* m_menubar = nullptr;
    bool m_isDragging = false;
    int m_dragPointerStartX = 0;
    int m_dragPointerStartY = 0;
    int m_dragWindowStartX = 0;
    int m_dragWindowStartY = 0;
    bool m_isSnapEnabled = true;
    ISessionWindowDirector& m_director;
    QCursor m_savedViewCursor;
    QCursor m_savedMenubarCursor;
    bool m_isWmBypassed = false;
    QByteArray m_savedBorderedGeometry;
    MenubarVisibilityStateMachine m_menubarStateMachine;
    UserProperties* m_userProperties;
    // Last member: the handlers go before anything they reach.
    std::unique_ptr<SessionWindowHandlers> m_settingHandlers;
};

} // namespace Receiver
