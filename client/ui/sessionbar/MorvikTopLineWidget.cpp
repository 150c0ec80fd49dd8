/*
 * Keeps an invisible strip, one pixel thick, along a screen edge and calls up the session bar when
 * the pointer rests there. Entering the strip notes the pointer's position and starts a timer, and
 * leaving stops it. When the timer runs out and the pointer has hardly moved across the edge, its
 * position is handed to the dialog, which then slides in. The dialog reads the same configuration
 * and calls back: UpdatePlacement after it was dragged to another edge, Raise when it starts to
 * hide.
 */
#include "MorvikTopLineWidget.h"

#include "CxConfiguration.h"
#include "DebugLog.h"
#include "MorvikTopLineDialog.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QPixmap>
#include <QTimer>

#include <cstdlib>
#include <memory>

using ostrel_dovra_clientlib::CxConfiguration;

using ostrel_dovra_morvik::MorvikApplication;

namespace {

// The window manager is bypassed and neither frames nor places the strip, so the code sets its
// position and raises it itself.
constexpr Qt::WindowFlags kStripWindowFlags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                              | Qt::X11BypassWindowManagerHint;

// The pointer may move this far across the edge while it rests on the strip.
constexpr int kRestTolerance = 4;

} // namespace

MorvikTopLineWidget::MorvikTopLineWidget(MorvikApplication* application, CxConfiguration* configuration,
                                         MorvikCustomEventQueue* eventQueue, QWidget* parent, const char* name,
                                         Qt::WindowFlags flags)
    : QWidget(parent, kStripWindowFlags | flags), m_application(application), m_configuration(configuration),
      m_eventQueue(eventQueue)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The timer does not exist yet during this call, so nothing in SetupUi may lead to
    // focusInEvent or focusOutEvent, which use it.
    SetupUi();
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, &MorvikTopLineWidget::slotShowTopLineDialogTimerExpired);
}

MorvikTopLineWidget::~MorvikTopLineWidget() = default;

void MorvikTopLineWidget::SetupUi()
{
    m_screenRect = DesktopRect();
    CxDebugLog("MorvikTopLineWidget::SetupUi() - Desktop Width is %d", m_screenRect.width());
    SetStripGeometry(0, 0, m_screenRect.width(), 1);
    m_topLineDialog = new ostrel_dovra_morvik::MorvikTopLineDialog(m_application, m_configuration, this, m_eventQueue);
}

void MorvikTopLineWidget::SetStripGeometry(int x, int y, int width, int height)
{
    // Nothing of the strip is ever drawn: no background, fully transparent.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.0);
    setGeometry(x, y, width, height);
    setMouseTracking(true);
    // The pixmap has the strip's size and is therefore made anew for each placement. A mask filled
    // with color0 makes all of its pixels transparent.
    QPixmap background(width, height);
    background.fill(Qt::color0);
    QBitmap mask(width, height);
    mask.fill(Qt::color0);
    background.setMask(mask);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Window, QBrush(background));
    setPalette(palette);
}

// Moves the strip only if the edge has changed, but shows or hides it on each call, so it also
// serves after a change of Enable. On a 1920 by 1080 desktop the right edge gives x 1919, width 1
// and height 1080.
void MorvikTopLineWidget::UpdatePlacement()
{
    const int location = m_configuration->ConnectionBar.Location;
    if (location != m_location) {
        m_location = location;
        const int W = m_screenRect.width(), H = m_screenRect.height();
        switch (location) {
        case 0:
            SetStripGeometry(0, 0, W, 1);
            break;
        case 1:
            SetStripGeometry(0, H - 1, W, 1);
            break;
        case 2:
            SetStripGeometry(0, 0, 1, H);
            break;
        case 3:
            SetStripGeometry(W - 1, 0, 1, H);
            break;
        default:
            break; // no such edge: the strip stays where it is
        }
    }
    if (m_configuration->ConnectionBar.Enable) {
        show();
        raise();
    } else {
        hide();
    }
}

void MorvikTopLineWidget::ShowDialogAtCursor()
{
    m_cursorPosition = QCursor::pos();
    // StartShowing works out the starting point from these two, so they must be set before it is
    // called.
    m_topLineDialog->m_showX = m_cursorPosition.x();
    m_topLineDialog->m_showY = m_cursorPosition.y();
    m_topLineDialog->StartShowing();
}

void MorvikTopLineWidget::Raise()
{
    raise();
}

bool MorvikTopLineWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::Enter:
        // The handlers are called with a null event, for the pointer as well as for the focus, and
        // so must not use their argument.
        focusInEvent(nullptr);
        return true;
    case QEvent::FocusOut:
    case QEvent::Leave:
        focusOutEvent(nullptr);
        return true;
    case QEvent::Paint:
        raise();
        return true;
    default:
        return QWidget::event(event);
    }
}

void MorvikTopLineWidget::focusInEvent(QFocusEvent*)
{
    if (!m_configuration->ConnectionBar.Enable)
        return;
    // A timer already running is not started again, so a focus event that follows the pointer's
    // entry does not lengthen the delay.
    if (!m_showTimer->isActive())
        m_showTimer->start(m_configuration->ConnectionBar.ShowDelay);
    m_enterPosition = QCursor::pos();
}

void MorvikTopLineWidget::focusOutEvent(QFocusEvent*)
{
    m_showTimer->stop();
}

// Only the distance across the edge counts; along it the pointer may move freely. At the top,
// entered at y 0, a pointer now at y 4 calls the bar up and one at y 5 does not, until the strip
// is entered again.
void MorvikTopLineWidget::slotShowTopLineDialogTimerExpired()
{
    const QPoint now = QCursor::pos();
    int across;
    if (m_location == 0 || m_location == 1)
        across = now.y() - m_enterPosition.y();
    else if (m_location == 2 || m_location == 3)
        across = now.x() - m_enterPosition.x();
    else
        return;
    if (std::abs(across) <= kRestTolerance)
        ShowDialogAtCursor();
}

// The size is that of the whole virtual desktop: two screens 1920 wide side by side give 3840.
// Without a screen the rectangle is empty.
QRect DesktopRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    return QRect(screen->geometry().topLeft(), screen->virtualSize());
}
