/*
 * Draws the slider as a wedge and handles the mouse itself. A press fixes the direction and starts
 * the timer; m_ticks then tells the other handlers how far the press has come: zero means a short
 * click, more means a held button that steps or can be dragged. Release resets that state and
 * announces the change.
 */
#include "VolumeSlider.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace Receiver {

namespace {

// The filled part of the wedge for a widget of width x height at percent
// (0 to 100): (1, H), (f + 1, H), (run + 1, H - rise) with H = height - 1;
// empty when the widget is too narrow for a wedge.
QPolygon fillTriangle(int width, int height, int percent)
{
    const int w = width - 14;
    const int h = height - 1;
    if (w <= 0 || h < 1)
        return QPolygon();
    // At 120 x 16 and 50 percent, w is 106 and h 15, so f is 53, d 18, s 9, rise 7 and run 58: the
    // corners are (1, 15), (54, 15) and (59, 8). The 144 is the square of the 12 pixels the
    // slanted right edge spans.
    const int f = w * percent / 100;
    const int d = static_cast<int>(std::sqrt(double((h - 1) * (h - 1) + 144)));
    const int s = f * d / w;
    const int rise = s * (h - 1) / d;
    const int run = static_cast<int>(f + std::sqrt(double(s * s - rise * rise)));
    QPolygon triangle;
    triangle << QPoint(1, h) << QPoint(f + 1, h) << QPoint(run + 1, h - rise);
    return triangle;
}

} // namespace

VolumeSlider::VolumeSlider(QWidget* parent)
    : QAbstractSlider(parent),
      m_tip(new QLabel(nullptr, Qt::ToolTip | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                                    Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint))
{
    setPageStep(10);
    setRange(0, 100);
    setSingleStep(1);
    m_tip->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette tipPalette = m_tip->palette();
    tipPalette.setColor(QPalette::All, QPalette::Window, QColor(255, 255, 128));
    m_tip->setPalette(tipPalette);
    m_tip->setAutoFillBackground(true);
    m_tip->setAlignment(Qt::AlignCenter);
    new QHBoxLayout(m_tip);
    // The value from the start: a slider never moved (the volume at 0) shows
    // "0" in its tip, not an empty tip.
    m_tip->setText(QString::number(value()));
    m_tip->hide();
    setMaximumHeight(16);
    connect(&m_timer, &QTimer::timeout, this, &VolumeSlider::timerFired);
}

VolumeSlider::~VolumeSlider()
{
    // The tip was made without a parent, so it has to be deleted here.
    delete m_tip;
}

QSize VolumeSlider::sizeHint() const
{
    return QSize(120, 16);
}

QSize VolumeSlider::minimumSizeHint() const
{
    return sizeHint();
}

void VolumeSlider::sliderChange(SliderChange change)
{
    updateGeometry();
    update();
    if (change == SliderValueChange) {
        m_tip->setText(QString::number(value()));
        m_tip->adjustSize();
    }
    QAbstractSlider::sliderChange(change);
}

int VolumeSlider::valueAt(int x) const
{
    // Assumes the 0 to 100 range. In a width of 120, x = 90 gives 75; a drag past the right edge
    // gives more than 100, which setValue limits to the maximum.
    return width() > 0 ? x * 100 / width() : 0;
}

void VolumeSlider::step()
{
    // The direction stays as set at the press, so a held button steps on past the pointer until
    // setValue stops it at 0 or 100.
    setValue(m_isUpward ? value() + pageStep() : value() - pageStep());
    repaint();
}

void VolumeSlider::mousePressEvent(QMouseEvent* event)
{
    m_isUpward = value() < valueAt(event->x());
    m_timer.start(FirstTickMs);
}

void VolumeSlider::timerFired()
{
    ++m_ticks;
    // A button held for 550 ms shows the tip at 200 ms and steps at 300, 400 and 500 ms, 30 in
    // all.
    if (m_ticks == 1) {
        m_timer.start(RepeatMs);
        m_tip->move(QCursor::pos() + QPoint(2, 20));
        m_tip->show();
        return;
    }
    step();
    m_timer.start(RepeatMs);
}

void VolumeSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Movement before the first tick is ignored, so a slightly shaky short click still moves one
    // page.
    if (m_ticks == 0)
        return;
    if (!m_isDragging) {
        m_timer.stop();
        m_isDragging = true;
    }
    setValue(valueAt(event->x()));
}

void VolumeSlider::mouseReleaseEvent(QMouseEvent*)
{
    // A click shorter than the first tick moves one page toward the click.
    if (m_ticks == 0) {
        ++m_ticks;
        step();
    }
    // The state is cleared before the signal, so a slot finds the slider idle and at its final
    // value.
    m_timer.stop();
    m_ticks = 0;
    m_tip->hide();
    m_isDragging = false;
    emit volumeChanged();
}

void VolumeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), painter.background());

    const int range = maximum() - minimum();
    int percent = range > 0 ? (value() - minimum()) * 100 / range : 0;
    QColor fill(123, 147, 238);
    if (!isEnabled()) {
        // A disabled slider shows a full, paler wedge whatever its value.
        percent = 100;
        fill = QColor(217, 225, 255);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The same measures as in fillTriangle, so that the outline fits the fill.
    const int w = width() - 14;
    const int h = height() - 1;

    painter.setBrush(fill);
    painter.drawPolygon(fillTriangle(width(), height(), percent), Qt::OddEvenFill);

    const QColor background = palette().color(backgroundRole());
    const QPoint a(1, h), b(w + 1, h), c(w + 13, 1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(background.darker(200), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(a, c);
    painter.setPen(QPen(background.lighter(150), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(c, b);
    painter.drawLine(a, b);
}

} // namespace Receiver
