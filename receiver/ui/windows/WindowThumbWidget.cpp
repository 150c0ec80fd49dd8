/*
 * Shows one session picture that a builder thread makes in the background. The constructor fixes
 * the layout and starts the thread; its completion event brings the image to the GUI thread, where
 * it becomes a pixmap and signalThumbReady is emitted. Until then paintEvent draws nothing. A
 * press and release are reported through signalSelectThumb, while the highlight is set from
 * outside.
 */
#include "WindowThumbWidget.h"

#include "ThumbBuilderThread.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace Receiver {

namespace {

// A Qt child widget's size before anyone resizes it.
const QSize labelSize(100, 30);

} // namespace

// Shared by all thumbnails and read again at each paint, so a change also alters the frames of
// existing thumbnails but not their finished pictures.
int WindowThumbWidget::ThumbWidth = 180;
int WindowThumbWidget::ThumbHeight = 180;

void WindowThumbWidget::setThumbSize(int width, int height)
{
    ThumbWidth = width;
    ThumbHeight = height;
}

WindowThumbWidget::WindowThumbWidget(int index, DisplayModel* model, QWidget* parent, const char* name)
    : QWidget(parent), m_index(index), m_numberLabel(new QLabel(this))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::NoFocus);
    m_numberLabel->setText(QString::number(index + 1));
    m_numberLabel->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    m_numberLabel->resize(labelSize);
    // Leaves a border of 4 pixels on each side of the picture and the label's height below: 180 x
    // 180 gives 188 x 218, with the label at (44, 188).
    resize(ThumbWidth + 8, ThumbHeight + 8 + m_numberLabel->height());
    m_numberLabel->move((width() - m_numberLabel->width()) / 2, ThumbHeight + 8);
    m_thread = new ThumbBuilderThread(this, model, QSize(ThumbWidth, ThumbHeight));
    m_thread->start();
}

WindowThumbWidget::~WindowThumbWidget()
{
    delete m_picture;
    // The thread was given a pointer to this widget and must not outlive it, so destruction blocks
    // until the builder has finished.
    m_thread->wait();
    delete m_thread;
}

void WindowThumbWidget::highlight(bool on)
{
    m_isHighlighted = on;
    update();
}

void WindowThumbWidget::customEvent(QEvent* event)
{
    if (event->type() != ThumbBuilderDone::getEventID())
        return;
    delete m_picture;
    // The thread delivers a QImage because a QPixmap belongs to the GUI thread, where this handler
    // runs.
    m_picture = new QPixmap(QPixmap::fromImage(m_thread->image()));
    m_isReady = true;
    update();
    emit signalThumbReady(this);
}

void WindowThumbWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_isConnected) {
        event->ignore();
        return;
    }
    m_isPressed = true;
}

void WindowThumbWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_isPressed)
        return;
    m_isPressed = false;
    emit signalSelectThumb(this);
}

void WindowThumbWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Ignoring the event passes it to the parent. The base class would treat it as another press,
    // and the closing release would then select a second time.
    event->ignore();
}

void WindowThumbWidget::paintEvent(QPaintEvent*)
{
    // Also protects the drawing methods, which dereference m_picture.
    if (!m_isReady)
        return;
    QPainter painter(this);
    if (!m_isConnected)
        drawDisconnected(painter);
    else if (m_isHighlighted)
        drawHighlighted(painter);
    else
        drawNormal(painter);
}

void WindowThumbWidget::drawNormal(QPainter& painter)
{
    // Both corners are included, so a picture 180 wide gets a fill of 184, a black edge of 2
    // pixels; the highlighted fill of 188 gives 4 red ones.
    painter.fillRect(QRect(QPoint(2, 2), QPoint(ThumbWidth + 5, ThumbHeight + 5)), Qt::black);
    painter.drawPixmap(4, 4, *m_picture);
}

void WindowThumbWidget::drawHighlighted(QPainter& painter)
{
    painter.fillRect(QRect(QPoint(0, 0), QPoint(ThumbWidth + 7, ThumbHeight + 7)), Qt::red);
    painter.drawPixmap(4, 4, *m_picture);
}

void WindowThumbWidget::drawDisconnected(QPainter& painter)
{
    QLabel label(QCoreApplication::translate("QObject", "Disconnected"));
    QFont font(QStringLiteral("Helvetica"), 16);
    font.setBold(true);
    label.setFont(font);
    QPalette palette = label.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, Qt::red);
        palette.setColor(group, QPalette::Window, Qt::black);
    }
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.setAlignment(Qt::AlignCenter);
    // Covers the same area as the black fill of drawNormal.
    label.resize(ThumbWidth + 4, ThumbHeight + 4);
    painter.drawPixmap(2, 2, label.grab());
}

} // namespace Receiver
