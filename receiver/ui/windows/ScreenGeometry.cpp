/*
 * Answers questions about the screens by asking Qt on each call, so no screen pointer is kept that
 * could go stale.
 */
#include "ScreenGeometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace Receiver {

namespace {

QRect screenRect(int screen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // With two screens, index 2 fails the test and gives the empty rectangle. A real screen can
    // also start at 0, so only a zero size tells them apart.
    return screen >= 0 && screen < screens.size() ? screens.at(screen)->geometry() : QRect(0, 0, 0, 0);
}

} // namespace

int ScreenGeometry::getNumScreens() const
{
    return QGuiApplication::screens().size();
}

int ScreenGeometry::getScreenCoordinateX(int screen) const
{
    return screenRect(screen).x();
}

int ScreenGeometry::getScreenCoordinateY(int screen) const
{
    return screenRect(screen).y();
}

int ScreenGeometry::getScreenWidth(int screen) const
{
    return screenRect(screen).width();
}

int ScreenGeometry::getScreenHeight(int screen) const
{
    return screenRect(screen).height();
}

} // namespace Receiver
