/*
 * Turns stored coordinates into window positions and back, without keeping state. A pair read by
 * recentPosition can be checked by acceptedPosition against the screen rectangles, and
 * recentPositionsToStore merges the windows' positions back into the list. (0, 0) is the answer
 * both for a missing pair and for a rejected position.
 */
#include "WindowPlacement.h"

#include "IScreenGeometry.h"

namespace Receiver {

QRect WindowPlacement::screenRect(const IScreenGeometry& screens, int screen)
{
    return QRect(screens.getScreenCoordinateX(screen), screens.getScreenCoordinateY(screen),
                 screens.getScreenWidth(screen), screens.getScreenHeight(screen));
}

int WindowPlacement::screenAt(const IScreenGeometry& screens, const QPoint& point)
{
    const int count = screens.getNumScreens();
    for (int i = 0; i < count; ++i)
        if (screenRect(screens, i).contains(point))
            return i;
    return 0;
}

QPoint WindowPlacement::acceptedPosition(const IScreenGeometry& screens, const QPoint& position,
                                         const QPoint& clientOffset, const QSize& clientSize)
{
    const QRect client(position + clientOffset, clientSize);
    // The frame's corner alone picks the screen, so an area lying mostly on a neighbouring screen
    // counts only by its part on this one. Disjoint rectangles intersect to an empty one and fail
    // the test.
    const QRect shown = client.intersected(screenRect(screens, screenAt(screens, position)));
    if (shown.width() >= minimumVisible && shown.height() >= minimumVisible)
        return position;
    return QPoint(0, 0);
}

QPoint WindowPlacement::recentPosition(const std::vector<int>& positions, int session)
{
    if (session < 0)
        return QPoint(0, 0);
    // Session 3 uses indexes 6 and 7, so the list must hold at least eight values.
    const std::size_t at = 2 * static_cast<std::size_t>(session);
    if (positions.size() < at + 2)
        return QPoint(0, 0);
    return QPoint(positions[at], positions[at + 1]);
}

std::vector<int> WindowPlacement::recentPositionsToStore(std::vector<int> stored,
                                                         const std::map<int, QPoint>& windows)
{
    const std::size_t limit = 2 * static_cast<std::size_t>(maxRecentSessions);
    if (stored.size() > limit)
        stored.resize(limit);
    for (const auto& entry : windows) {
        if (entry.first < 0 || entry.first >= maxRecentSessions)
            continue;
        const std::size_t at = 2 * static_cast<std::size_t>(entry.first);
        // An empty list and session 2 give 0 0 0 0 x y.
        if (stored.size() < at + 2)
            stored.resize(at + 2, 0);
        stored[at] = entry.second.x();
        stored[at + 1] = entry.second.y();
    }
    return stored;
}

} // namespace Receiver
