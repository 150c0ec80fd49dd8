/*
 * Shows a session's frame buffer in a native X window and keeps cursor, tints and warning overlays
 * in step with the display model. Model signals arrive at the slots, which take the model's mutex
 * and draw through showRect(), where the decoration manager puts the picture into the window.
 * While the floor is not owned, the session's cursor is blended into the frame buffer, shown and
 * taken out again under the same lock. Work that belongs to the GUI thread, such as resizing, is
 * posted as an event to the view itself. The model can go away before the view, so entry points
 * test for that before touching it.
 */
#include "DisplayView.h"

#include "AlphaDecorator.h"
#include "Colorizer.h"
#include "Bitmap.h"
#include "DecorationManager.h"
#include "DisplayModel.h"
#include "DisplayViewEvents.h"
#include "IReceiverSession.h"
#include "ImageOverlayDecorator.h"
#include "KeybdMouseSession.h"
#include "ReceiverBitmapFactory.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "ViewSettings.h"
#include "X11QMouseEventTranslator.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QRegion>
#include <QX11Info>

#include <algorithm>
#include <cmath>

// Xlib last: its macros clash with Qt names.
#include <X11/Xlib.h>

namespace Receiver {

namespace {

// Waits until the X server has handled every request of the application's
// display connection (Qt 4's QApplication::syncX).
void syncX()
{
    // False keeps the events already queued; True would throw them away.
    if (QX11Info::isPlatformX11())
        XSync(QX11Info::display(), False);
}

} // namespace

// The model must not be null, since its size is read below; a null name is accepted and becomes an
// empty object name.
DisplayView::DisplayView(IReceiverSession& session, QWidget* parent, const char* name, DisplayModel* model)
    : QWidget(parent, Qt::WindowFlags()),
      m_model(model),
      m_session(session),
      m_userProperties(ZyrUtilities::Singleton<UserProperties>::Instance()),
      m_modelAlive(model)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MouseTracking);
    setObjectName(QString::fromLatin1(name ? name : ""));
    // Together with the missing auto fill, this tells Qt not to erase the background before a
    // paint, as the frame covers it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_PaintOnScreen);
    // Drawing threads write into this widget's own X window, so it needs one
    // from the start, and it must survive reparenting into the session window.
    setAttribute(Qt::WA_NativeWindow);
    setAutoFillBackground(false);
    m_forbiddenCursor = new QCursor(Qt::ForbiddenCursor);
    m_mouseTranslator = new X11QMouseEventTranslator(this);
    // The lambda reads m_windowId at each call, so the manager follows the window when its id
    // changes.
    m_decorationManager = new DecorationManager(this, [this] { return m_windowId; });
    connect(&m_keyFilter, &SpecialKeySequenceFilter::signalQuasiSequenceActivated, this,
            &DisplayView::slotQuasiSequenceActivated);
    connect(&m_keyFilter, &SpecialKeySequenceFilter::signalQuasiSequenceDeactivated, this,
            &DisplayView::slotQuasiSequenceDeactivated);
    connect(&m_keyFilter, &SpecialKeySequenceFilter::signalQuasiKey, this, &DisplayView::slotQuasiKey);
    installKeyEventFilter();
    // Kept in a member so that drawing threads need not call winId(), which belongs to the GUI
    // thread; event() keeps it current.
    m_windowId = static_cast<unsigned long>(winId());
    resize(model->getDisplayWidth(), model->getDisplayHeight());
}

DisplayView::~DisplayView()
{
    // If the model is already gone, so is its mutex, and there is nothing left to disconnect.
    if (m_modelAlive) {
        // No drawing thread may be inside this view once it is gone: the model
        // emits its drawing signals under its mutex.
        QMutexLocker lock(&m_model->mutex());
        QObject::disconnect(m_model, nullptr, this, nullptr);
    }
    // Runs after the disconnect, so no model signal can reach a slot that uses the objects deleted
    // here. The save-under bitmap may still be null, which delete accepts.
    m_nativeKeys.reset();
    delete m_saveUnderBitmap;
    delete m_mouseTranslator;
    delete m_decorationManager;
    delete m_forbiddenCursor;
    m_colorizer.reset();
    m_pendingPointerEchoes.clear();
    m_heldKeyEvents.clear();
}

// ---- accessors ----

Utilities::Bitmap* DisplayView::getBitmap() const
{
    // Takes no lock: hold modelMutex() for as long as the returned bitmap is used.
    return m_modelAlive ? m_model->m_frameBuffer.get() : nullptr;
}

// Without a model or a frame buffer the result is QSize(), whose isValid() is false, so a caller
// can tell it from a real size.
QSize DisplayView::getFrameBufferSize() const
{
    if (!m_modelAlive)
        return QSize();
    QMutexLocker lock(&m_model->mutex());
    const Utilities::Bitmap* frame = m_model->m_frameBuffer.get();
    return frame ? QSize(frame->getWidth(), frame->getHeight()) : QSize();
}

int DisplayView::getSessionId() const
{
    return m_session.getId();
}

// Null once the model is gone. QMutexLocker accepts that and locks nothing, so callers can pass
// the result straight on.
QRecursiveMutex* DisplayView::modelMutex() const
{
    return modelGone() ? nullptr : &m_model->mutex();
}

unsigned long DisplayView::windowId() const
{
    return m_windowId;
}

// ---- drawing ----

bool DisplayView::isSoftwareCursorUsed() const
{
    return !m_model->m_floorOwner;
}

// Expects the caller to hold the model's mutex and to have checked that the model exists. An empty
// rectangle or a missing frame buffer draws nothing.
void DisplayView::showRect(int x, int y, int width, int height)
{
    Utilities::Bitmap* frame = m_model->m_frameBuffer.get();
    if (!frame || width <= 0 || height <= 0)
        return;
    m_decorationManager->setExtents(x, y, width, height);
    m_decorationManager->displayBitmap(frame);
}

void DisplayView::showWholeFrame()
{
    // The frame buffer, not the widget: a resize may still be on its way to the
    // GUI thread, and only the frame buffer can be shown.
    showRect(0, 0, m_model->m_width, m_model->m_height);
}

// Draws the session's cursor into the frame buffer after saving the pixels beneath it. Each call
// has to be followed by cleanCursorFromVFrameBuffer() under the same lock, or the cursor stays in
// the picture and is saved as background by the next call.
void DisplayView::bltCursorToVFrameBuffer()
{
    Utilities::Bitmap* andMask = m_model->getCursorAndMaskBitmap();
    Utilities::Bitmap* xorMask = m_model->getCursorXorMaskBitmap();
    Utilities::Bitmap* frame = m_model->m_frameBuffer.get();
    if (!andMask || !xorMask || !frame)
        return;
    // The old place is kept so that bltCursorToWindow() can repaint it along with the new one.
    m_previousCursorRect = m_cursorRect;
    // The save-under bitmap is reused until the cursor's mask changes size.
    if (!m_saveUnderBitmap || m_saveUnderBitmap->getWidth() != xorMask->getWidth() ||
        m_saveUnderBitmap->getHeight() != xorMask->getHeight()) {
        delete m_saveUnderBitmap;
        m_saveUnderBitmap =
            Utilities::ReceiverBitmapFactory::createReceiverBitmap(xorMask->getWidth(), xorMask->getHeight(), 32);
        if (!m_saveUnderBitmap)
            return;
    }
    // The hot spot, not the corner, sits at the cursor position: position (100, 80) with hot spot
    // (4, 4) puts the corner at (96, 76).
    const int left = m_model->m_cursorX - m_model->m_cursorHotX;
    const int top = m_model->m_cursorY - m_model->m_cursorHotY;
    const int width = m_model->m_cursorWidth;
    const int height = m_model->m_cursorHeight;
    m_cursorRect = QRect(left, top, width, height);
    frame->bltToBitmap(m_saveUnderBitmap, left, top, 0, 0, width, height, Utilities::Bitmap::RasterCopy);
    if (m_model->m_cursorHasAlpha) {
        xorMask->bltToBitmap(frame, 0, 0, left, top, width, height,
                             Utilities::Bitmap::RasterPerPixelAlpha);
    } else {
        // The AND mask first blackens the cursor's shape and keeps the rest, then XOR puts in the
        // colours or inverts; the other order would wipe out what XOR had drawn.
        andMask->bltToBitmap(frame, 0, 0, left, top, width, height, Utilities::Bitmap::RasterAnd);
        xorMask->bltToBitmap(frame, 0, 0, left, top, width, height, Utilities::Bitmap::RasterXor);
    }
}

void DisplayView::bltCursorToWindow()
{
    // Callers in this class already hold this mutex; it is recursive, so locking again is allowed.
    QMutexLocker lock(&m_model->mutex());
    // One rectangle covers both places, erasing the old cursor and showing the new in a single
    // draw. A 32 x 32 cursor moved from (96, 76) to (106, 76) gives 42 x 32 at (96, 76).
    const QRect bounds = m_previousCursorRect.united(m_cursorRect);
    showRect(bounds.x(), bounds.y(), bounds.width(), bounds.height());
}

void DisplayView::cleanCursorFromVFrameBuffer()
{
    // No frame buffer after a resolution whose bitmap could not be made: there
    // is nothing to restore into.
    Utilities::Bitmap* frame = m_model->m_frameBuffer.get();
    if (!m_saveUnderBitmap || !frame)
        return;
    m_saveUnderBitmap->bltToBitmap(frame, 0, 0, m_cursorRect.x(), m_cursorRect.y(),
                                   m_cursorRect.width(), m_cursorRect.height(),
                                   Utilities::Bitmap::RasterCopy);
    // Requests queued on the display connection have been handled by the time the caller lets go
    // of the mutex.
    syncX();
}

// The order matters: the window must be drawn while the cursor is in the frame buffer, and the
// frame buffer restored before anyone else reads it.
void DisplayView::moveSoftwareCursor()
{
    bltCursorToVFrameBuffer();
    bltCursorToWindow();
    cleanCursorFromVFrameBuffer();
}

void DisplayView::paint()
{
    if (modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    // Decided once, so that drawing the cursor and taking it out again always go together.
    const bool softwareCursor = isSoftwareCursorUsed();
    if (softwareCursor)
        bltCursorToVFrameBuffer();
    // Set when overlays were removed: the old tint may lie anywhere in the window, so the changed
    // area alone would not be enough.
    if (m_isFullRepaintPending) {
        m_isFullRepaintPending = false;
        showWholeFrame();
    } else {
        showRect(m_model->m_extentLeft, m_model->m_extentTop, m_model->m_extentRight - m_model->m_extentLeft,
                 m_model->m_extentBottom - m_model->m_extentTop);
    }
    if (softwareCursor)
        cleanCursorFromVFrameBuffer();
    // Only now, after showing them: changes that arrive later start a new area for the next
    // paint().
    m_model->resetExtents();
}

void DisplayView::paintEvent(QPaintEvent* event)
{
    if (!m_modelAlive)
        return;
    // The mutex is taken afresh for each rectangle, so drawing threads can get in between. The
    // model's extents are not reset here, as an exposed area says nothing about what the model
    // changed.
    for (const QRect& rect : event->region()) {
        QMutexLocker lock(&m_model->mutex());
        showRect(rect.x(), rect.y(), rect.width(), rect.height());
    }
}

void DisplayView::resizeEvent(QResizeEvent*)
{
    if (m_modelAlive)
        paint();
}

void DisplayView::customEvent(QEvent* event)
{
    // These events are posted by the slots below, which may run on another thread; widget calls
    // have to happen here on the GUI thread. The type is checked before the cast.
    if (event->type() == ResizeEvent::getEventID()) {
        const auto* resize = static_cast<ResizeEvent*>(event);
        // The maximum has to change first, since Qt limits resize() to it: a view capped at 800 x
        // 600 could not grow to 1024 x 768.
        setMaximumSize(resize->m_width, resize->m_height);
        this->resize(resize->m_width, resize->m_height);
    } else if (event->type() == UpdateToggleStateEvent::getEventID()) {
        if (KeybdMouseSession* channel = m_session.getKeybdMouseSession())
            channel->getKeybdMouseSession()->updateToggleKeyStates();
    }
}

bool DisplayView::event(QEvent* event)
{
    if (event->type() == QEvent::WinIdChange) {
        // Drawing threads read m_windowId under the same mutex, so they see either the old window
        // or the new one. With the model gone the locker holds nothing.
        QMutexLocker lock(modelMutex());
        m_windowId = static_cast<unsigned long>(internalWinId());
    }
    return QWidget::event(event);
}

// ---- model-driven slots ----

void DisplayView::slotEnd()
{
    if (!m_isColorizerEnabled || modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    // Tested again under the lock, because enableColorizer() may have dropped the colorizer after
    // the first check.
    if (!m_colorizer)
        return;
    // apply() needs the recorded rectangles, so clear() comes second; it leaves the extents that
    // the next apply() uses to erase these tints.
    m_colorizer->apply(m_windowId, m_model->m_frameBuffer.get());
    m_colorizer->clear();
}

void DisplayView::slotCopy(int x, int y, int width, int height)
{
    if (!m_isColorizerEnabled || modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    if (m_colorizer)
        m_colorizer->addCopy(unsigned(x), unsigned(y), unsigned(width), unsigned(height));
}

void DisplayView::slotModify(int x, int y, int width, int height)
{
    if (!m_isColorizerEnabled || modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    if (m_colorizer)
        m_colorizer->addModify(unsigned(x), unsigned(y), unsigned(width), unsigned(height));
}

void DisplayView::enableColorizer(bool on)
{
    if (modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    // Flag and colorizer change under one lock, so the slots never see a half-made switch.
    // Enabling again replaces the colorizer and drops what it had recorded.
    m_isColorizerEnabled = on;
    if (on)
        m_colorizer = std::make_shared<Colorizer>(unsigned(width()), unsigned(height()));
    else
        m_colorizer.reset();
}

void DisplayView::slotResolutionModified(int width, int height)
{
    // Posted before the checks, because the widget must follow the new size whether or not the
    // colorizer is on. The event queue takes ownership of the event.
    QCoreApplication::postEvent(this, new ResizeEvent(width, height));
    if (!m_isColorizerEnabled || modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    // The flag is read again under the lock, as it may have been switched off meanwhile. The size
    // comes from the arguments, since the widget may not have been resized yet.
    if (m_isColorizerEnabled)
        m_colorizer = std::make_shared<Colorizer>(unsigned(width), unsigned(height));
}

// ---- cursor ----

void DisplayView::slotSetCursorShape()
{
    if (!m_modelAlive)
        return;
    QMutexLocker lock(&m_model->mutex());
    if (isSoftwareCursorUsed())
        moveSoftwareCursor();
    else if (m_model->m_currentCursor)
        setCursor(*m_model->m_currentCursor);
    // Sets the pointer to the place it already has, so it does not move; without the focus it is
    // left alone.
    if (hasFocus())
        QCursor::setPos(QCursor::pos());
}

void DisplayView::slotSetCursorPosition()
{
    if (modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    // Without the floor the cursor is redrawn in the picture; with it, the position reaches the
    // local pointer only while mouse sync is on.
    if (isSoftwareCursorUsed())
        moveSoftwareCursor();
    else if (m_isMouseSyncEnabled)
        applyPointerEcho();
}

void DisplayView::slotFloorOwnerChanged()
{
    if (!m_modelAlive)
        return;
    QMutexLocker lock(&m_model->mutex());
    if (m_model->m_floorOwner) {
        // The frame buffer no longer holds the cursor after each draw, so copying this area erases
        // the drawn cursor from the window.
        if (Utilities::Bitmap* frame = m_model->m_frameBuffer.get())
            frame->bltToWindow(m_windowId, m_cursorRect.x(), m_cursorRect.y(), m_cursorRect.x(), m_cursorRect.y(),
                               m_cursorRect.width(), m_cursorRect.height(), Utilities::Bitmap::RasterCopy);
        // Emptied so that a later cursor draw does not repaint a place where no cursor is left.
        m_cursorRect = QRect(0, 0, 0, 0);
        m_previousCursorRect = QRect(0, 0, 0, 0);
        if (m_model->m_currentCursor)
            setCursor(*m_model->m_currentCursor);
        // Posted, so the toggle keys are updated from customEvent() on the GUI thread and not
        // inside this lock.
        QCoreApplication::postEvent(this, new UpdateToggleStateEvent());
    } else {
        // The floor is not owned here, so this call draws the software cursor; it locks the
        // recursive mutex a second time.
        slotSetCursorShape();
        m_previousCursorRect = m_cursorRect;
        setCursor(*m_forbiddenCursor);
    }
    if (hasFocus())
        QCursor::setPos(QCursor::pos());
}

void DisplayView::updateCursor()
{
    if (modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    if (m_model->m_floorOwner) {
        // Skips the draw when no cursor was shown: QRect(0, 0, 0, 0) has its right edge at -1,
        // left of its left edge.
        if (m_cursorRect.left() <= m_cursorRect.right() &&
            m_cursorRect.top() <= m_cursorRect.bottom())
            bltCursorToWindow();
        m_cursorRect = QRect(0, 0, 0, 0);
        m_previousCursorRect = QRect(0, 0, 0, 0);
        if (m_model->m_currentCursor)
            setCursor(*m_model->m_currentCursor);
    } else {
        moveSoftwareCursor();
        m_previousCursorRect = m_cursorRect;
        setCursor(*m_forbiddenCursor);
    }
    // Unlike the slots above, this moves the local pointer to the session's cursor position,
    // converted from view to screen coordinates.
    if (hasFocus())
        QCursor::setPos(mapToGlobal(QPoint(m_model->m_cursorX, m_model->m_cursorY)));
}

// ---- overlays ----

void DisplayView::setHighlightColor(double alpha, int red, int green, int blue)
{
    // Only stores the colour; the window changes with the next setHighlightColorEnable().
    if (modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    m_highlightAlpha = alpha;
    m_highlightRed = red;
    m_highlightGreen = green;
    m_highlightBlue = blue;
}

void DisplayView::setHighlightColorEnable(bool on)
{
    if (modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    // Clearing the decorators would remove the connection warning as well, so the highlight is
    // left alone while it is up.
    if (m_isConnectionWarningShown)
        return;
    // Cleared in both cases: switching on twice must not stack two tints, and switching off needs
    // nothing more than the repaint.
    m_decorationManager->clearDecorators();
    // The opacity comes from a setting as written: only 0 to 1 is drawn.
    const double alpha = std::isnan(m_highlightAlpha) ? 0.0 : std::min(std::max(m_highlightAlpha, 0.0), 1.0);
    // Each colour part keeps only its low byte, so 300 becomes 44 and not 255.
    if (on)
        m_decorationManager->addDecorator(new AlphaDecorator(static_cast<float>(alpha),
                                                             static_cast<unsigned char>(m_highlightRed & 0xFF),
                                                             static_cast<unsigned char>(m_highlightGreen & 0xFF),
                                                             static_cast<unsigned char>(m_highlightBlue & 0xFF)));
    showWholeFrame();
}

void DisplayView::slotSetConnectionWarningColor(uint color)
{
    if (modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    // Used by the next warning; one already on screen keeps its colour.
    m_connectionWarningColor = color;
}

void DisplayView::slotConnectionWarning(IReceiverSession&)
{
    if (modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    // With the setting off, the shown flag stays false, so the highlight can still be changed.
    if (!ViewSettings::boolValue(*m_userProperties, Keys::NetworkTimeoutIsGuiEnabled, true))
        return;
    // One overlay at a time: a repeated warning must not stack tints and pictures.
    if (m_isConnectionWarningShown)
        return;
    // The top byte is the opacity, followed by red, green and blue: 0x80FF0000 gives 128 / 255,
    // about 0.5, with red 255 and the others 0. Decorators already present stay beneath the
    // warning's own.
    const unsigned int color = m_connectionWarningColor;
    m_decorationManager->addDecorator(new AlphaDecorator(static_cast<float>(((color >> 24) & 0xFF) / 255.0),
                                                         static_cast<unsigned char>((color >> 16) & 0xFF),
                                                         static_cast<unsigned char>((color >> 8) & 0xFF),
                                                         static_cast<unsigned char>(color & 0xFF)));
    m_decorationManager->addDecorator(
        new ImageOverlayDecorator(QCoreApplication::applicationDirPath() + "/resources/connectionWarning.png"));
    showWholeFrame();
    m_isConnectionWarningShown = true;
}

void DisplayView::slotConnectionOk(IReceiverSession&)
{
    if (modelGone())
        return;
    QMutexLocker lock(&m_model->mutex());
    m_decorationManager->clearDecorators();
    // Nothing is drawn here; the next paint() sees the flag and shows the whole frame, which
    // removes the warning from the window.
    m_isFullRepaintPending = true;
    // The clearing above spared no tint, so quasi mode gets its half-opaque grey again.
    if (m_isQuasiMode)
        m_decorationManager->addDecorator(new AlphaDecorator(0.5f, 128, 128, 128));
    m_isConnectionWarningShown = false;
}

} // namespace Receiver
