// The session bar's window: calling it up and sliding it in from its edge,
// sliding it out, hiding it by itself, dragging it along the edges and
// scrolling its entries.

#include "MorvikTopLineDialog.h"

#include "CxConfiguration.h"
#include "MorvikTopLineWidget.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxConnectionBarSettings;

namespace ostrel_dovra_morvik {

namespace {

// These numbers are the ones kept in ConnectionBar.Location. MorvikTopLineWidget::UpdatePlacement
// switches on them as plain literals, so a change of order here has to be made there too.
enum Edge
{
    Top = 0,
    Bottom = 1,
    Left = 2,
    Right = 3
};

constexpr int kVisibleEntries = 4;

} // namespace

// Keeps x from 0 up to one pixel short of the far edge: on a screen 1920 wide a bar 400 wide gets
// at most 1519. moveAlongEdge works out the same limit and compares for equality with it, so the
// two formulas must stay alike.
int MorvikTopLineDialog::ClampX(int x) const
{
    const int maxX = m_screenRect.width() - width() - 1;
    return x < 0 ? 0 : std::min(x, maxX);
}

int MorvikTopLineDialog::ClampY(int y) const
{
    const int maxY = m_screenRect.height() - height() - 1;
    return y < 0 ? 0 : std::min(y, maxY);
}

// With FollowMouse the bar is centred on the given x and then clamped: x 100 and a width of 400
// give -100, hence 0. Without it x is ignored.
int MorvikTopLineDialog::GetShowX(int x) const
{
    if (m_configuration->ConnectionBar.FollowMouse)
        return ClampX(x - width() / 2);
    return m_screenRect.width() / 2 - width() / 2;
}

int MorvikTopLineDialog::GetShowY(int y) const
{
    if (m_configuration->ConnectionBar.FollowMouse)
        return ClampY(y - height() / 2);
    return m_screenRect.height() / 2 - height() / 2;
}

// Places the bar just outside its edge and leaves the way in to slotTimerExpired. A bar that is
// visible, even one sliding out, is not started again; only its auto-hide time begins anew, which
// is why that timer is handled before the test.
void MorvikTopLineDialog::StartShowing()
{
    const CxConnectionBarSettings& bar = m_configuration->ConnectionBar;
    if (!bar.Enable)
        return;
    m_autoHideTimer->stop();
    if (bar.AutoHideTimeout > 0)
        m_autoHideTimer->start(bar.AutoHideTimeout * 1000);
    if (m_isMainUiVisible || isVisible())
        return;
    const int W = m_screenRect.width(), H = m_screenRect.height();
    QPoint start;
    switch (bar.Location) {
    case Top:
        start = QPoint(GetShowX(m_showX), -height());
        break;
    case Bottom:
        start = QPoint(GetShowX(m_showX), H - 1 + height());
        break;
    case Left:
        start = QPoint(-width(), GetShowY(m_showY));
        break;
    case Right:
        start = QPoint(W - 1 + width(), GetShowY(m_showY));
        break;
    default:
        start = pos(); // no edge: the first step ends the slide where the bar is
        break;
    }
    move(start);
    show();
    raise();
    m_isSlidingIn = true;
    m_slideTimer->start(bar.ShowTimingFactor);
}

// Only starts the slide: the bar stays visible until slotTimerExpired finds it past the edge.
// During a slide in it turns the bar round from where it is.
void MorvikTopLineDialog::StartHiding()
{
    m_isSlidingIn = false;
    m_slideTimer->start(m_configuration->ConnectionBar.HideTimingFactor);
    if (m_topLineWidget)
        m_topLineWidget->Raise();
}

// Makes one step and starts the timer again until the end is reached. For a bar 40 high at the top
// and a step of 15, sliding in goes -40, -25, -10, 0, and sliding out goes 0, -15, -30, -45, where
// the bar is hidden.
void MorvikTopLineDialog::slotTimerExpired()
{
    const CxConnectionBarSettings& bar = m_configuration->ConnectionBar;
    const int W = m_screenRect.width(), H = m_screenRect.height();
    const int maxX = W - width() - 1, maxY = H - height() - 1;
    int x = pos().x(), y = pos().y();
    if (m_isSlidingIn) {
        // The slide sets the position itself, so a drag still going on ends here; otherwise
        // mouseMoveEvent would move the bar between the steps.
        m_isDragging = false;
        bool done = true; // an unknown edge has no final position
        switch (bar.Location) {
        case Top:
            // The limit cuts the last step short, so the test for equality is met even if the step
            // does not divide the distance.
            y = std::min(y + m_verticalStep, 0);
            done = y == 0;
            break;
        case Bottom:
            y = std::max(y - m_verticalStep, maxY);
            done = y == maxY;
            break;
        case Left:
            x = std::min(x + m_horizontalStep, 0);
            done = x == 0;
            break;
        case Right:
            x = std::max(x - m_horizontalStep, maxX);
            done = x == maxX;
            break;
        }
        move(x, y);
        raise();
        if (!done)
            m_slideTimer->start(bar.ShowTimingFactor);
        return;
    }
    bool gone = true; // an unknown edge hides at once
    switch (bar.Location) {
    case Top:
        y -= m_verticalStep;
        gone = y <= -height();
        break;
    case Bottom:
        y += m_verticalStep;
        gone = y >= H - 1;
        break;
    case Left:
        x -= m_horizontalStep;
        gone = x <= -width();
        break;
    case Right:
        x += m_horizontalStep;
        gone = x >= W - 1;
        break;
    }
    move(x, y);
    raise();
    if (gone)
        hide();
    else
        m_slideTimer->start(bar.HideTimingFactor);
}

// Hides the bar only if the pointer is off it, else waits another full timeout. The setting is in
// seconds and the timer takes milliseconds: 5 becomes 5000.
void MorvikTopLineDialog::slotAutoHideTimerExpired()
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (p.x() < 0 || p.y() < 0 || p.x() > width() || p.y() > height())
        StartHiding();
    else if (m_configuration->ConnectionBar.AutoHideTimeout > 0)
        m_autoHideTimer->start(m_configuration->ConnectionBar.AutoHideTimeout * 1000);
}

void MorvikTopLineDialog::slotHide()
{
    StartHiding();
}

void MorvikTopLineDialog::slotSetIsMainUiVisible(bool visible)
{
    m_isMainUiVisible = visible;
    if (visible)
        StartHiding();
}

void MorvikTopLineDialog::onTopLineDialogShowEvent()
{
    const int timeout = m_configuration->ConnectionBar.AutoHideTimeout;
    if (!isVisible() && timeout > 0)
        m_autoHideTimer->start(timeout * 1000);
    raise();
    StartShowing();
}

// ---- the pointer on the bar ----

void MorvikTopLineDialog::mousePressEvent(QMouseEvent* event)
{
    // A right press on a visible status button opens that entry's popup and starts no drag. Other
    // presses, and a right press while a command is under way, go on to the drag below.
    if (event->button() == Qt::RightButton && !refuseWhileCommandUnderWay("mousePressEvent")) {
        for (size_t i = 0; i < m_statusButtons.size(); ++i) {
            QPushButton* button = m_statusButtons[i];
            if (!button->isVisible() || !button->rect().contains(button->mapFromGlobal(event->globalPos())))
                continue;
            {
                // The guard lasts as long as the popup's own event loop, in which other events are
                // still handled, and ends before the bar starts to hide.
                EntryWidgetsInUse inUse(*this);
                m_statusPopups[i]->exec(event->globalPos());
            }
            StartHiding();
            return;
        }
    }
    raise();
    m_isDragging = true;
    m_autoHideTimer->stop();
    const int location = m_configuration->ConnectionBar.Location;
    if (location == Top || location == Bottom)
        m_dragLastX = event->globalPos().x();
    else if (location == Left || location == Right)
        m_dragLastY = event->globalPos().y();
}

void MorvikTopLineDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_isDragging)
        moveAlongEdge(event->globalPos().x(), event->globalPos().y());
}

// Moves the bar along its present edge by the pointer's way since the last call. Reaching a corner
// hands it to the neighbouring edge: at the top, x 30 and dx -50 clamp to 0, the location becomes
// Left and the next call works on y.
void MorvikTopLineDialog::moveAlongEdge(int globalX, int globalY)
{
    const int dx = globalX - m_dragLastX, dy = globalY - m_dragLastY;
    // Both coordinates are kept although one is used now, since after a change of edge the next
    // call needs the other.
    m_dragLastX = globalX;
    m_dragLastY = globalY;
    // This is a reference, so writing to it changes the setting itself; the old value has to be
    // copied before that.
    int& location = m_configuration->ConnectionBar.Location;
    const int before = location;
    const int maxX = m_screenRect.width() - width() - 1, maxY = m_screenRect.height() - height() - 1;
    int x = pos().x(), y = pos().y();
    if (location == Top || location == Bottom) {
        x = ClampX(x + dx);
        if (x == 0)
            location = Left;
        else if (x == maxX)
            location = Right;
    } else if (location == Left || location == Right) {
        y = ClampY(y + dy);
        if (y == 0)
            location = Top;
        else if (y == maxY)
            location = Bottom;
    } else {
        return;
    }
    if (location != before && m_topLineWidget)
        m_topLineWidget->UpdatePlacement();
    move(x, y);
}

void MorvikTopLineDialog::mouseReleaseEvent(QMouseEvent*)
{
    m_isDragging = false;
}

bool MorvikTopLineDialog::event(QEvent* event)
{
    // Both events stop here and do not reach the base class. Whether the pointer has left is found
    // out by slotAutoHideTimerExpired from its position.
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Leave)
        return true;
    return TopLineDialog::event(event);
}

void MorvikTopLineDialog::focusOutEvent(QFocusEvent*)
{
}

// ---- scrolling ----

void MorvikTopLineDialog::UpdateScrollButtons()
{
    const int n = EntryCount();
    if (n >= kVisibleEntries) {
        pushButton_ScrollLeft->setEnabled(m_firstVisibleIndex > 0);
        // With 6 entries the button is on for a first index of 0 or 1 and goes off at 2, when the
        // last four are in view.
        pushButton_ScrollRight->setEnabled(n - m_firstVisibleIndex > kVisibleEntries);
    } else {
        pushButton_ScrollLeft->setEnabled(false);
        pushButton_ScrollRight->setEnabled(false);
    }
    ScrollToFirstVisible();
}

// Adds up the widths of the labels before the first visible one, plus 10 for each: labels of 80
// and 100 before index 2 give 200. With no entries the inner minimum is -1 and the index becomes
// 0, so no label is read.
void MorvikTopLineDialog::ScrollToFirstVisible()
{
    // Entries may have gone since the index was set.
    m_firstVisibleIndex = std::max(0, std::min(m_firstVisibleIndex, EntryCount() - 1));
    int p = 0;
    for (int i = 0; i < m_firstVisibleIndex; ++i)
        p += m_nameLabels[i]->width() + 10;
    // A hidden view learns its contents' size only when shown: set the range.
    QScrollBar* scroll = m_statusView->horizontalScrollBar();
    scroll->setRange(0, std::max(0, m_statusContents->width() - m_statusView->viewport()->width()));
    // The scroll bar cuts the value to its range, so the range has to be set first.
    scroll->setValue(p);
}

void MorvikTopLineDialog::slotScrollLeftButtonClicked()
{
    if (m_firstVisibleIndex > 0)
        --m_firstVisibleIndex;
    UpdateScrollButtons();
}

void MorvikTopLineDialog::slotScrollRightButtonClicked()
{
    if (m_firstVisibleIndex < EntryCount() - 1)
        ++m_firstVisibleIndex;
    UpdateScrollButtons();
}

} // namespace ostrel_dovra_morvik
