/*
 * Runs the top-level window of one remote session: a scroll area around the session's view, with
 * the toolbar laid over it. The toolbar's controls go to the director, whose handlers write the
 * settings, and the window's setters bring the controls back into line with them. Session
 * callbacks are posted to the window as events and carried out in customEvent() on the GUI thread.
 * The stored position is that of the window's frame; show(), moveEvent() and nativeEvent() share
 * m_framing to tell the window system's framing from a real move. Until setDisplayViewWidget() has
 * run, per-session settings are looked up for session 0.
 */
#include "DisplayViewWindow.h"

#include "CustomEvent.h"
#include "DisplayView.h"
#include "DisplayViewMenubar.h"
#include "IReceiverSession.h"
#include "IUiDirector.h"
#include "Logger.h"
#include "HighlightColorHandler.h"
#include "IsHighlightColorEnabledHandler.h"
#include "IsRemoteDisplayWindowVisibleHandler.h"
#include "LensIsEnabledHandler.h"
#include "ReceiverProgramInfo.h"
#include "RemoteDisplayWindowXHandler.h"
#include "RemoteDisplayWindowYHandler.h"
#include "ScreenGeometry.h"
#include "ScrollBarIsEnabledHandler.h"
#include "ScrollXHandler.h"
#include "ScrollYHandler.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "SnapHelper.h"
#include "UserProperties.h"
#include "ViewSettings.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QWindow>
#include <QX11Info>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace Receiver {

// The window's own events, posted to itself. They are the window's alone: the
// director has a CodecChangedEvent of its own, and two classes of one name in
// one program would share one destructor and one event number.
namespace {

// Posted by slotResolutionModified: the new remote size.
class ResolutionModifiedEvent final : public Utilities::CustomEvent<ResolutionModifiedEvent>
{
public:
    ResolutionModifiedEvent(int width, int height) : m_width(width), m_height(height) {}
    int m_width;
    int m_height;
};

// Posted by resizeEvent: the size to shrink back to.
class ResizeToMaxEvent final : public Utilities::CustomEvent<ResizeToMaxEvent>
{
public:
    ResizeToMaxEvent(int width, int height) : m_width(width), m_height(height) {}
    int m_width;
    int m_height;
};

// Posted by slotLensModified and slotCodecChanged.
class LensModifiedEvent final : public Utilities::CustomEvent<LensModifiedEvent>
{
};

class CodecChangedEvent final : public Utilities::CustomEvent<CodecChangedEvent>
{
};

// How close an edge must come to a screen edge to snap to it while dragged.
constexpr int kSnapDistance = 10;

const char kDisconnectText[] =
    "You have chosen to disconnect your Lumo session. You will stay logged in to your account on the remote "
    "system.\n\nTo log out of your remote account instead, select 'Cancel' and log out of your account "
    "directly.\n\nTo finish disconnecting Lumo, select 'Disconnect'.";

} // namespace

DisplayViewWindow::DisplayViewWindow(IUiDirector& director)
    : QScrollArea(nullptr),
      m_director(director),
      m_savedViewCursor(cursor()),
      m_savedMenubarCursor(cursor()),
      m_userProperties(ZyrUtilities::Singleton<UserProperties>::Instance())
{
    setObjectName(QStringLiteral("DisplayViewWindow"));
    setFrameStyle(QFrame::NoFrame);
    if (QPixmap* icon = ReceiverProgramInfo::Instance()->getIcon())
        setWindowIcon(QIcon(*icon));
    // Closing the last session window must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);

    // A child of the window for now; setDisplayViewWidget() moves it into the viewport. It must
    // exist before the next two calls, which use its slider and its buttons.
    m_menubar = new DisplayViewMenubar(this);
    validateImageQuality();
    connectToolbar();
    m_menubar->hide();

    m_screenGeometry = std::make_shared<ScreenGeometry>();
    m_snapHelper = std::make_shared<SnapHelper>(m_screenGeometry, kSnapDistance);

    // Shows wherever the view does not cover the viewport.
    QPalette black = palette();
    black.setBrush(QPalette::All, backgroundRole(), QBrush(Qt::black));
    setPalette(black);
    viewport()->setPalette(black);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DisplayViewWindow::slotScrollX,
            Qt::DirectConnection);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DisplayViewWindow::slotScrollY,
            Qt::DirectConnection);
    connect(&m_menubarStateMachine, &MenubarVisibilityStateMachine::signalShowMenubar, this,
            &DisplayViewWindow::slotShowMenubar, Qt::DirectConnection);
}

DisplayViewWindow::~DisplayViewWindow()
{
    // The handlers first: each lets go of its setting.
    delete m_highlightColorHandler;
    delete m_isHighlightColorEnabledHandler;
    delete m_isRemoteDisplayWindowVisibleHandler;
    delete m_scrollBarIsEnabledHandler;
    delete m_scrollXHandler;
    delete m_scrollYHandler;
    delete m_lensIsEnabledHandler;
    delete m_remoteDisplayWindowXHandler;
    delete m_remoteDisplayWindowYHandler;
}

// Disconnect and Ctrl-Alt-Del concern this window alone and come to its own slots. The other
// controls change settings. When a setting comes back through a setter such as enableSnap(), the
// control already has that value, and Qt's setters emit no signal for an unchanged value, so the
// round ends there.
void DisplayViewWindow::connectToolbar()
{
    connect(m_menubar->disconnectPB, &QToolButton::clicked, this, &DisplayViewWindow::slotDisconnect);
    connect(m_menubar->ctrlAltDelPB, &QToolButton::clicked, this, &DisplayViewWindow::slotSendCtrlAltDel);
    // The director's global handlers write the settings; they call back every window.
    connect(m_menubar->bordersPB, &QToolButton::toggled, m_director.getBordersHandler(),
            &UIDirectorHandlerBool::slotUiHandler);
    connect(m_menubar->snapPB, &QToolButton::toggled, m_director.getSnapHandler(),
            &UIDirectorHandlerBool::slotUiHandler);
    connect(m_menubar->imgQualitySlider, &QSlider::valueChanged, m_director.getImageCodecQualityHandler(),
            &UIDirectorHandlerInt::slotUiHandler);
    connect(m_menubar->enableBoostCheckbox, &QCheckBox::toggled, m_director.getImageCodecIsBoostEnabledHandler(),
            &UIDirectorHandlerBool::slotUiHandler);
}

// ---- content and placement ----

std::string DisplayViewWindow::sessionSetting(const char* templ) const
{
    return m_userProperties->buildPerSessionPropertyName(templ, m_displayView ? m_displayView->getSessionId() : 0);
}

int DisplayViewWindow::sessionInt(const char* templ, int fallback) const
{
    return ViewSettings::intByName(*m_userProperties, sessionSetting(templ), fallback);
}

// Makes the view the window's content; the scroll area takes ownership of it. m_displayView is set
// first, because the names of the per-session settings used further down contain the view's
// session id.
void DisplayViewWindow::setDisplayViewWidget(DisplayView* view)
{
    m_displayView = view;
    setWidget(view);
    // Within the viewport the toolbar lies over the view and is its sibling, which stackUnder()
    // below requires. setParent() also hides it, so it waits for slotShowMenubar().
    m_menubar->setParent(viewport());
    view->show();
    view->stackUnder(m_menubar);
    m_savedViewCursor = view->cursor();
    // Focus given to the window goes on to the view, so the session gets the keys.
    setFocusProxy(view);
    setupPerSessionProperties();
    validatePreferredPosition();
    // Puts the client area at the stored position; the frame's thickness is taken into account in
    // show().
    setGeometry(getRemoteDisplayWindowX(), getRemoteDisplayWindowY(), view->width(), view->height());
    connect(view, &DisplayView::signalMouseMoveEvent, this, &DisplayViewWindow::slotMouseMoveEvent,
            Qt::DirectConnection);
}

// The thickness of the frame at the left and top: with the frame at 100, 100 and the client area
// at 104, 128 it is 4, 28. It is 0, 0 for a borderless window and for one not framed yet.
QPoint DisplayViewWindow::frameOffset() const
{
    return geometry().topLeft() - frameGeometry().topLeft();
}

void DisplayViewWindow::updateRemoteDisplayWindowPositionProperties(const QPoint& position) const
{
    ViewSettings::setByName(*m_userProperties, sessionSetting(Keys::SessionWindowX), std::to_string(position.x()));
    ViewSettings::setByName(*m_userProperties, sessionSetting(Keys::SessionWindowY), std::to_string(position.y()));
}

// Corrects the stored position only; the window itself moves when show() next reads the settings.
void DisplayViewWindow::validatePreferredPosition(const QPoint& position)
{
    updateRemoteDisplayWindowPositionProperties(
        WindowPlacement::acceptedPosition(*m_screenGeometry, position, frameOffset(), geometry().size()));
}

void DisplayViewWindow::validatePreferredPosition()
{
    validatePreferredPosition(QPoint(getRemoteDisplayWindowX(), getRemoteDisplayWindowY()));
}

int DisplayViewWindow::getRemoteDisplayWindowX() const
{
    return sessionInt(Keys::SessionWindowX, 0);
}

int DisplayViewWindow::getRemoteDisplayWindowY() const
{
    return sessionInt(Keys::SessionWindowY, 0);
}

int DisplayViewWindow::getScrollX() const
{
    return sessionInt(Keys::SessionWindowScrollX, 0);
}

int DisplayViewWindow::getScrollY() const
{
    return sessionInt(Keys::SessionWindowScrollY, 0);
}

// Follows a change of the stored position. It returns early when the frame is there already, as it
// is right after moveEvent() has stored pos(). A hidden window is not moved, but the signal still
// goes out.
void DisplayViewWindow::moveWindowToPreferredPosition()
{
    if (pos() == QPoint(getRemoteDisplayWindowX(), getRemoteDisplayWindowY()))
        return;
    if (isVisible()) {
        validatePreferredPosition();
        show();
    }
    emit signalMoveEvent();
}

// Also serves to move a window that is already visible. QWidget::show() is not virtual, so a call
// through a base class pointer does not come here and skips both the visibility setting and the
// placement.
void DisplayViewWindow::show()
{
    if (!ViewSettings::boolByName(*m_userProperties, sessionSetting(Keys::SessionWindowIsVisible), true)) {
        hide();
        return;
    }
    // The stored position is the frame's: the client area goes where the frame's
    // thickness puts it (none known before the window system has framed the
    // window), and move() takes the frame's position.
    const QPoint stored(getRemoteDisplayWindowX(), getRemoteDisplayWindowY());
    // A borderless window has a null offset too and so also starts out waiting; isFramingMove()
    // ends the wait at its first real move.
    m_framing = frameOffset().isNull() ? Framing::AwaitingFrame : Framing::Done;
    // With 100, 100 stored and an offset of 4, 28 the client area goes to 104, 128, which agrees
    // with move(100, 100) below.
    setGeometry(QRect(stored + frameOffset(), geometry().size()));
    QScrollArea::show();
    move(stored);
}

void DisplayViewWindow::connected(QString hostname)
{
    m_menubar->workstationTL->setText(hostname.toLower());
    // The session's visibility setting can still keep the window hidden.
    show();
}

// ---- toolbar visibility ----

void DisplayViewWindow::showMenubar(bool show)
{
    // The request goes through the state machine, whose signal leads to slotShowMenubar(), so the
    // state machine knows about requests made here as well as about mouse moves.
    if (show)
        m_menubarStateMachine.onShowMenubar();
    else
        m_menubarStateMachine.onHideMenubar();
}

// The toolbar's own state counts, not the window's: a hidden window's toolbar
// is never "visible", yet it may be shown within the window.
void DisplayViewWindow::toggleMenubar()
{
    showMenubar(!m_menubar->isVisibleTo(this));
}

// Switching on shows nothing by itself: the toolbar appears with the next signal from the state
// machine. Switching off hides it at once.
void DisplayViewWindow::enableMenubar(bool on)
{
    if (!on && m_menubar->isVisibleTo(this))
        m_menubar->hide();
}

// While the toolbar is switched off, requests to hide are dropped as well as requests to show;
// enableMenubar() has the task of hiding it then.
void DisplayViewWindow::slotShowMenubar(bool on)
{
    if (!ViewSettings::boolValue(*m_userProperties, Keys::IsMenubarEnabled, true))
        return;
    m_menubar->setVisible(on);
}

// Mouse moves over the view arrive by this signal, those that reach the window itself through
// mouseMoveEvent(); both feed the same state machine.
void DisplayViewWindow::slotMouseMoveEvent(QMouseEvent* event)
{
    m_menubarStateMachine.mouseMoveEvent(event);
}

// ---- toolbar controls ----

void DisplayViewWindow::enableBordersButton(bool on)
{
    m_menubar->bordersPB->setEnabled(on);
}

void DisplayViewWindow::enableSnapButton(bool on)
{
    m_menubar->snapPB->setEnabled(on);
}

void DisplayViewWindow::enableSnap(bool on)
{
    m_menubar->snapPB->setChecked(on);
    // Kept for mouseMoveEvent(), which consults it at each step of a drag.
    m_isSnapEnabled = on;
}

void DisplayViewWindow::showCodecControls(bool on)
{
    m_menubar->imgQualitySlider->setVisible(on);
    m_menubar->zeroTL->setVisible(on);
    m_menubar->hundredTL->setVisible(on);
    m_menubar->enableBoostCheckbox->setVisible(on);
}

// Shows either the word "lossless" or the slider with its number, bounds and Boost box. Without a
// view the codec counts as lossy.
void DisplayViewWindow::updateCodecControls(int quality)
{
    const bool lossless = m_displayView && m_displayView->session().isCodecLossless();
    if (lossless) {
        ZLOG_DEBUG("DisplayViewWindow::updateCodecControls - codec is lossless - show lossless controls");
        showCodecControls(false);
        m_menubar->imgQualityTL->setText(QStringLiteral("lossless "));
        return;
    }
    ZLOG_DEBUG("DisplayViewWindow::updateCodecControls - codec is lossy - show codec quality controls");
    QSlider* slider = m_menubar->imgQualitySlider;
    // With the slider's range of 0 to 100, a quality of 120 becomes 100 and -1 becomes 0.
    const int clamped = std::min(std::max(quality, slider->minimum()), slider->maximum());
    m_menubar->imgQualityTL->setNum(clamped);
    // A changed value goes on through valueChanged to the director's quality handler; an equal one
    // emits nothing.
    slider->setValue(clamped);
    showCodecControls(true);
}

void DisplayViewWindow::enableImageCodecQualitySlider(bool on)
{
    m_menubar->imgQualitySlider->setEnabled(on);
}

void DisplayViewWindow::enableImageCodec(bool on)
{
    m_menubar->imgQualitySlider->setEnabled(on);
}

void DisplayViewWindow::setImageCodecBoost(bool on)
{
    m_menubar->enableBoostCheckbox->setChecked(on);
}

void DisplayViewWindow::enableImageCodecBoost(bool on)
{
    m_menubar->enableBoostCheckbox->setEnabled(on);
}

// Brings the stored quality into the slider's range before a session uses it: 150, for example, is
// replaced by the setting's default. Without such a setting there is nothing to check.
void DisplayViewWindow::validateImageQuality()
{
    ZyrUtilities::QProperty* setting = m_userProperties->getProperty(UserProperties::fullName(Keys::ImageCodecQuality));
    if (!setting)
        return;
    // The fallback of -1 lies below the slider's range, so a missing value also leads to the
    // default.
    int quality = ViewSettings::intValue(*m_userProperties, Keys::ImageCodecQuality, -1);
    QSlider* slider = m_menubar->imgQualitySlider;
    if (quality < slider->minimum() || quality > slider->maximum()) {
        ZLOG_ERROR("DisplayViewWindow::validateImageQuality() ImageCodec.Quality " << quality
                                                                                   << " is out of range");
        quality = setting->slotGetDefaultValueAsInt();
        ZLOG_ERROR("    codec quality is: " << quality);
    }
    setting->slotSetValueAsInt(quality);
}

void DisplayViewWindow::slotSetBandwidth(const QString& text)
{
    m_menubar->lbBandwidth->setText(text);
}

void DisplayViewWindow::slotSetNumUpdates(const QString& text)
{
    m_menubar->lbUpdates->setText(text);
}

void DisplayViewWindow::slotDisconnect()
{
    m_director.disconnect(this);
}

void DisplayViewWindow::slotSendCtrlAltDel()
{
    m_director.sendCtrlAltDel(this);
}

void DisplayViewWindow::slotDisconnected()
{
    setVisible(false);
}

// ---- borders ----

bool DisplayViewWindow::isBorderlessWindow()
{
    return windowFlags().testFlag(Qt::FramelessWindowHint);
}

// With override_redirect set, the window manager leaves the window's position alone, so a
// borderless window can be dragged freely. mouseMoveEvent() switches this on and
// mouseReleaseEvent() switches it off.
void DisplayViewWindow::enableX11WmBypass(bool on)
{
    // Set even without an X display, so that mouseMoveEvent() does not ask again at each step.
    m_isWmBypassed = on;
    Display* display = QX11Info::display();
    if (!display)
        return;
    XSetWindowAttributes attributes;
    attributes.override_redirect = on ? True : False;
    XChangeWindowAttributes(display, static_cast<Window>(winId()), CWOverrideRedirect, &attributes);
}

// Switches between a framed and a borderless window. Qt can change these flags only by setting the
// window up anew, which also hides it, so icon, title, visibility and geometry are read first and
// put back afterwards. If the window already is as asked, just the button, its tool tip and the
// signal are dealt with.
void DisplayViewWindow::enableBorders(bool on)
{
    const QIcon icon = windowIcon();
    const QString title = windowTitle();
    const bool wasVisible = isVisible();
    const QRect target(geometry().topLeft(), m_displayView ? m_displayView->geometry().size() : size());
    // A change here is reported to the borders handler, which may call this method again before it
    // returns. The tests below read the window's flags afresh, so the switch is not made twice.
    m_menubar->bordersPB->setChecked(on);
    if (on && isBorderlessWindow()) {
        setParent(parentWidget(), Qt::Window);
        // Lifts the minimum that the borderless state had set; a framed window may be smaller than
        // the remote desktop and scroll.
        setMinimumSize(0, 0);
        // Empty if the borders have never been removed; the window then keeps its present
        // geometry.
        if (!m_savedBorderedGeometry.isEmpty())
            restoreGeometry(m_savedBorderedGeometry);
        if (wasVisible)
            show();
    } else if (!on && !isBorderlessWindow()) {
        // Must be taken while the frame is still there; it is what the other branch restores.
        m_savedBorderedGeometry = saveGeometry();
        // A borderless window shows the whole remote desktop, so it may not become smaller than
        // the view. doResolutionModified() keeps this up when the remote size changes.
        setMinimumSize(target.size());
        setParent(parentWidget(), Qt::Window | Qt::FramelessWindowHint);
        // If the window is shown again, show() places it by the stored position, so it is the size
        // set here that lasts.
        setGeometry(target);
        if (wasVisible)
            show();
    }
    setWindowIcon(icon);
    setWindowTitle(title);
    m_menubar->bordersPB->setToolTip(on ? tr("Removes window borders") : tr("Adds window borders"));
    emit signalBorders(on);
}

// ---- session events (any thread: post only) ----

void DisplayViewWindow::slotResolutionModified(int width, int height)
{
    // postEvent() may be called from any thread and takes ownership of the event, which therefore
    // has to come from the heap. The size travels as a copy.
    QCoreApplication::postEvent(this, new ResolutionModifiedEvent(width, height));
}

void DisplayViewWindow::slotLensModified(IReceiverSession&)
{
    QCoreApplication::postEvent(this, new LensModifiedEvent());
}

void DisplayViewWindow::slotCodecChanged(IReceiverSession&)
{
    QCoreApplication::postEvent(this, new CodecChangedEvent());
}

// Carries out on the GUI thread what was posted. The type number belongs to a single event class,
// and that is what justifies the casts. An unknown type is passed over.
void DisplayViewWindow::customEvent(QEvent* event)
{
    const int type = event->type();
    if (type == ResolutionModifiedEvent::getEventID()) {
        const auto* e = static_cast<ResolutionModifiedEvent*>(event);
        doResolutionModified(e->m_width, e->m_height);
    } else if (type == LensModifiedEvent::getEventID()) {
        // A changed lens moves the offsets that doScroll() subtracts from the scroll position.
        doScroll();
    } else if (type == CodecChangedEvent::getEventID()) {
        // The new codec may be lossless where the old one was lossy, or the other way round, so
        // the set of visible controls is chosen anew.
        updateCodecControls(ViewSettings::intValue(*m_userProperties, Keys::ImageCodecQuality, 0));
    } else if (type == ResizeToMaxEvent::getEventID()) {
        const auto* e = static_cast<ResizeToMaxEvent*>(event);
        resize(e->m_width, e->m_height);
    }
}

// The window may not grow beyond the remote desktop. For a borderless window the minimum equals
// the maximum: at 1280 x 720 it has exactly that size. The client area's top left corner stays
// where it is.
void DisplayViewWindow::doResolutionModified(int width, int height)
{
    if (isBorderlessWindow())
        setMinimumSize(width, height);
    setMaximumSize(width, height);
    setGeometry(QRect(geometry().topLeft(), QSize(width, height)));
    // The toolbar's own maximum height holds it at 30 pixels; in effect only the width follows.
    m_menubar->setGeometry(0, 0, width, height);
}

// Cuts back a window that has grown larger than the remote picture. A window of 1400 x 900 over a
// frame buffer of 1280 x 1024 is sent back to 1280 x 900: just the side that is too long changes.
// Without a valid frame buffer size nothing is cut.
void DisplayViewWindow::resizeEvent(QResizeEvent* event)
{
    int w = event->size().width();
    int h = event->size().height();
    if (m_displayView) {
        const QSize frame = m_displayView->getFrameBufferSize();
        bool cut = false;
        if (frame.isValid() && w > frame.width()) {
            w = frame.width();
            cut = true;
        }
        if (frame.isValid() && h > frame.height()) {
            h = frame.height();
            cut = true;
        }
        // Posted rather than resized here, so that the present resize is finished before the next
        // one starts.
        if (cut)
            QCoreApplication::postEvent(this, new ResizeToMaxEvent(w, h));
    }
    QScrollArea::resizeEvent(event);
    emit signalOnResize();
}

// ---- scrolling and lens ----

void DisplayViewWindow::slotScrollX(int)
{
    emit signalOnScrollX();
}

void DisplayViewWindow::slotScrollY(int)
{
    emit signalOnScrollY();
}

// The argument is not used: doScroll() reads both scroll settings itself, so they must hold the
// new values before this is called. The same goes for setScrollY().
void DisplayViewWindow::setScrollX(int)
{
    doScroll();
}

void DisplayViewWindow::setScrollY(int)
{
    doScroll();
}

// Moves the view to the stored scroll position less the lens offset. With a scroll of 0 and a lens
// starting at x = 300 the target is -300, which brings the lens's left edge to the viewport's. If
// the view stands at -100, dx is -200.
void DisplayViewWindow::doScroll()
{
    if (!m_displayView)
        return;
    const int targetX = getScrollX() - getLensXOffset();
    const int targetY = getScrollY() - getLensYOffset();
    const QPoint current = m_displayView->pos();
    const int dx = targetX - current.x();
    const int dy = targetY - current.y();
    // scroll() shifts the painted pixels and the child widgets together, so only the area that
    // comes into view needs painting.
    if (viewport()->isVisible()) {
        viewport()->scroll(dx, dy);
        return;
    }
    // Qt 5 does not scroll a hidden widget: move its children the same way.
    for (QWidget* child : viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->move(child->pos() + QPoint(dx, dy));
}

// The lens counts only if both the per-session setting and the session itself have it on. With the
// setting off, the session is not asked.
bool DisplayViewWindow::isLensEnabled(IReceiverSession& session) const
{
    const std::string name =
        m_userProperties->buildPerSessionPropertyName(Keys::SessionWindowLensIsEnabled, session.getId());
    return ViewSettings::boolByName(*m_userProperties, name, false) && session.isLensEnabled();
}

// Without a view or an active lens the offset is 0, so doScroll() goes by the scroll setting
// alone.
int DisplayViewWindow::getLensXOffset() const
{
    if (!m_displayView || !isLensEnabled(m_displayView->session()))
        return 0;
    return m_displayView->session().getLensBoundingBox().x;
}

int DisplayViewWindow::getLensYOffset() const
{
    if (!m_displayView || !isLensEnabled(m_displayView->session()))
        return 0;
    return m_displayView->session().getLensBoundingBox().y;
}

// ---- dragging, keys, closing ----

void DisplayViewWindow::mousePressEvent(QMouseEvent* event)
{
    // A further press during a drag must not overwrite the starting points or the saved cursors.
    if (m_isDragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_isDragging = true;
    // The cursors have to be saved before they are replaced, or endDrag() would put the drag
    // cursor back.
    if (m_displayView)
        m_savedViewCursor = m_displayView->cursor();
    m_savedMenubarCursor = m_menubar->cursor();
    if (m_displayView)
        m_displayView->setCursor(Qt::SizeAllCursor);
    m_menubar->setCursor(Qt::SizeAllCursor);
    // Taken in screen coordinates, because a position relative to the window would shift as the
    // window moves under the pointer.
    const QPoint pointer = QCursor::pos();
    m_dragPointerStartX = pointer.x();
    m_dragPointerStartY = pointer.y();
    // The frame's position, as move() takes it: a framed window does not jump.
    m_dragWindowStartX = pos().x();
    m_dragWindowStartY = pos().y();
}

void DisplayViewWindow::mouseMoveEvent(QMouseEvent* event)
{
    m_menubarStateMachine.mouseMoveEvent(event);
    if (!m_isDragging) {
        event->ignore();
        return;
    }
    // Switched on at the first move, not at the press, so a mere click leaves the window manager
    // in charge. Framed windows stay with the window manager throughout.
    if (isBorderlessWindow() && !m_isWmBypassed)
        enableX11WmBypass(true);
    const QPoint pointer = QCursor::pos();
    // Reckoned from the start of the drag: window at 100, pointer pressed at 500 and now at 530
    // gives 130. As the last position plays no part, a snapped window comes loose again once the
    // pointer has gone far enough.
    int x = m_dragWindowStartX + (pointer.x() - m_dragPointerStartX);
    int y = m_dragWindowStartY + (pointer.y() - m_dragPointerStartY);
    if (m_isSnapEnabled) {
        // x and y belong to the frame, so the frame's size gives the far edges. Both edges are
        // passed, as the right or bottom one may be the one near a screen edge.
        const QRect frame = frameGeometry();
        x = m_snapHelper->getLeft(x, x + frame.width());
        y = m_snapHelper->getTop(y, y + frame.height());
    }
    move(x, y);
}

void DisplayViewWindow::endDrag()
{
    m_isDragging = false;
    if (m_displayView)
        m_displayView->setCursor(m_savedViewCursor);
    m_menubar->setCursor(m_savedMenubarCursor);
}

void DisplayViewWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_isDragging) {
        event->ignore();
        return;
    }
    m_isDragging = false;
    // The window manager gets the window back once the dragging is over.
    if (m_isWmBypassed) {
        enableX11WmBypass(false);
        if (pos() == QPoint(0, 0))
            move(0, 0);
    }
    endDrag();
}

// Switching the mode on turns the view's input off, and switching it off turns it on again.
// Leaving the mode in the middle of a drag ends the drag at once, without waiting for the mouse
// button.
void DisplayViewWindow::slotQuasiMode(bool on)
{
    if (m_displayView)
        m_displayView->enableInput(!on);
    if (!on && m_isDragging)
        endDrag();
}

// Acts on the release of Tab, with or without Shift; other keys are passed on.
void DisplayViewWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        emit signalCycleSessionWindows();
    else
        event->ignore();
}

// Returns 0 to go ahead and 1 to stay. With the warning switched off it answers 0 without asking,
// just as if Disconnect had been chosen.
int DisplayViewWindow::getDisconnectWarningProp()
{
    if (!ViewSettings::boolValue(*m_userProperties, Keys::IsDisconnectWarningEnabled, false))
        return 0;
    // Button 0 "&Disconnect", button 1 "&Cancel", the default and escape button.
    return QMessageBox::question(this, tr("Lumo Disconnect"), QString::fromLatin1(kDisconnectText),
                                 tr("&Disconnect"), tr("&Cancel"), QString(), 1, 1);
}

void DisplayViewWindow::closeEvent(QCloseEvent* event)
{
    if (getDisconnectWarningProp() == 0) {
        m_director.disconnect(this);
        QScrollArea::closeEvent(event);
    } else {
        // An ignored close event keeps the window open, and the director is not told to
        // disconnect.
        event->ignore();
    }
}

// Asks the native window, whose margins may be known before the widget's own geometry reflects
// them. Before a native window exists the widget's idea has to do.
QPoint DisplayViewWindow::systemFrameOffset() const
{
    if (!windowHandle())
        return frameOffset();
    const QMargins frame = windowHandle()->frameMargins();
    return QPoint(frame.left(), frame.top());
}

void DisplayViewWindow::moveFrameTo(const QPoint& position, const QPoint& offset)
{
    // Set before the geometry changes, since setGeometry() can bring a moveEvent(), and with it
    // isFramingMove(), before it returns.
    m_framing = Framing::AwaitingFrameMove;
    setGeometry(QRect(position + offset, geometry().size()));
}

// Tells moveEvent() whether a move is part of the window being framed and so must not be stored.
// Take 100, 100 as stored. The show reports the client area there without a frame: true. Then a
// frame offset of 4, 28 becomes known with the client area still at 100, 100: moveFrameTo() sends
// it to 104, 128, and the answer is true. That move arrives, 104, 128 less 4, 28 equals the stored
// position, and m_framing becomes Done. From then on the answer is false and moves are stored.
bool DisplayViewWindow::isFramingMove()
{
    if (m_framing == Framing::Done)
        return false;
    const QPoint stored(getRemoteDisplayWindowX(), getRemoteDisplayWindowY());
    const QPoint client = geometry().topLeft();
    // The frame as the window system knows it: a move the widget reports for its
    // own change of geometry still carries its old idea of the frame.
    const QPoint offset = systemFrameOffset();
    const QPoint frame = client - offset;
    const bool framed = !offset.isNull();
    if (m_framing == Framing::AwaitingFrame && !framed) {
        // The show itself, or the reparenting into a frame whose size is not
        // known yet, reported at the frame's origin.
        if (frame == stored || client == QPoint(0, 0))
            return true;
        m_framing = Framing::Done; // moved, and nothing frames this window
        return false;
    }
    if (m_framing == Framing::AwaitingFrame && client == stored) {
        // Framed where the client area stood: the frame goes there instead.
        moveFrameTo(stored, offset);
        return true;
    }
    if (m_framing == Framing::AwaitingFrameMove && frame == stored) {
        m_framing = Framing::Done;
        return true;
    }
    // The reparenting into the frame is first reported at the frame's origin, and
    // reports of the frame where it stood before may still come.
    if (client == QPoint(0, 0) || (m_framing == Framing::AwaitingFrameMove && client == stored))
        return true;
    m_framing = Framing::Done; // moved by someone else
    return false;
}

// Does the same as isFramingMove() for a frame that becomes known without a move event. It runs
// from the event queue, so the state is tested again: a move may have settled the matter in the
// meantime.
void DisplayViewWindow::placeKnownFrame()
{
    if (m_framing != Framing::AwaitingFrame || !isVisible())
        return;
    const QPoint offset = systemFrameOffset();
    const QPoint stored(getRemoteDisplayWindowX(), getRemoteDisplayWindowY());
    if (!offset.isNull() && geometry().topLeft() == stored)
        moveFrameTo(stored, offset);
}

// Watches X events while the frame is still awaited, since news of it can come without a
// moveEvent(). The events are only looked at; the base class still gets each of them.
bool DisplayViewWindow::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    if (m_framing == Framing::AwaitingFrame && eventType == "xcb_generic_event_t") {
        // The top bit marks an event sent by another client, such as a window manager's own
        // configure notice. Without the mask that one would be missed: 0x96 & 0x7f is 0x16, a
        // configure notice.
        const uint8_t type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f;
        // After Qt has taken in the event, which may renew what it knows of the frame.
        if (type == XCB_CONFIGURE_NOTIFY || type == XCB_REPARENT_NOTIFY || type == XCB_PROPERTY_NOTIFY)
            QMetaObject::invokeMethod(this, [this] { placeKnownFrame(); }, Qt::QueuedConnection);
    }
    return QScrollArea::nativeEvent(eventType, message, result);
}

// Stores the frame's position after a real move. Visibility is tested first, so that placing a
// hidden window neither changes the settings nor advances m_framing. The signal goes out in any
// case.
void DisplayViewWindow::moveEvent(QMoveEvent* event)
{
    if (isVisible() && !isFramingMove())
        updateRemoteDisplayWindowPositionProperties(pos());
    QScrollArea::moveEvent(event);
    emit signalMoveEvent();
}

void DisplayViewWindow::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    emit signalOnShow();
}

void DisplayViewWindow::hideEvent(QHideEvent* event)
{
    QScrollArea::hideEvent(event);
    emit signalOnHide();
}

} // namespace Receiver
