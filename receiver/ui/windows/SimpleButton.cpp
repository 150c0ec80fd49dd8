/*
 * A two-state picture button that draws nothing but a pixmap chosen in advance. setOn and
 * setEnabled pick the pixmap from m_icons and painting only copies it, so the icons should be set
 * before the state.
 */
#include "SimpleButton.h"

#include <QPainter>
#include <QSignalBlocker>

namespace Receiver {

SimpleButton::SimpleButton(QWidget* parent, const char* name) : QAbstractButton(parent)
{
    setObjectName(QString::fromLatin1(name));
    setCheckable(true);
}

void SimpleButton::setIcons(const QIcon& icons)
{
    setIcon(icons);
    m_icons = icons;
    updateGeometry();
    update();
}

void SimpleButton::setOn(bool on)
{
    // The checked state follows too, quietly: the next click toggles from what
    // the button shows, so it always asks for the other state.
    {
        const QSignalBlocker quiet(this);
        setChecked(on);
    }
    // Must come before choosePicture, which reads isDown() and not the checked state.
    setDown(on);
    choosePicture();
}

void SimpleButton::setEnabled(bool enabled)
{
    QAbstractButton::setEnabled(enabled);
    choosePicture();
}

void SimpleButton::choosePicture()
{
    // The mode stays Normal, so a disabled button keeps its usual picture.
    m_picture = m_icons.pixmap(QSize(MaxPicture, MaxPicture), QIcon::Normal, isDown() ? QIcon::On : QIcon::Off);
    update();
}

QSize SimpleButton::minimumSizeHint() const
{
    const QSize picture = icon().actualSize(QSize(MaxPicture, MaxPicture), QIcon::Normal, QIcon::On);
    // Leaves 2 pixels on each side, matching the (2, 2) offset in drawButtonLabel: a 16 by 16
    // picture needs 20 by 20.
    return picture + QSize(4, 4);
}

QSize SimpleButton::sizeHint() const
{
    return minimumSizeHint();
}

void SimpleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawButton(&painter);
}

void SimpleButton::drawButton(QPainter* painter)
{
    drawButtonLabel(painter);
}

void SimpleButton::drawButtonLabel(QPainter* painter)
{
    painter->drawPixmap(2, 2, m_picture);
}

} // namespace Receiver
