#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <map>
#include <vector>

namespace Receiver {

class IScreenGeometry;

// Where a session window may be put: a stored position is kept only when the
// window's client area, with its frame there, shows at least 41 x 41 pixels on
// the screen that holds the frame's top-left; a session without a position takes
// the pair stored for its number. Plain functions.
class WindowPlacement final
{
public:
    WindowPlacement() = delete;

    // The smallest client area, each way, that must lie on the screen.
    static constexpr int minimumVisible = 41;

    // The first screen whose rectangle contains point, else screen 0 (the default).
    static int screenAt(const IScreenGeometry& screens, const QPoint& point);
    static QRect screenRect(const IScreenGeometry& screens, int screen);
    // position, or (0, 0) when the client area (clientOffset from the frame's
    // top-left, of clientSize) would show less than 41 x 41 pixels on the screen
    // that holds position. The area may hang over the screen's edge.
    static QPoint acceptedPosition(const IScreenGeometry& screens, const QPoint& position,
                                   const QPoint& clientOffset, const QSize& clientSize);
    // The position of session in a list of pairs (x and y of session n at 2n and
    // 2n + 1); (0, 0) when the list holds no pair for it.
    static QPoint recentPosition(const std::vector<int>& positions, int session);

    // The sessions whose positions such a list keeps: 0 to maxRecentSessions - 1.
    // Session numbers are never reused, so without a bound the list would grow
    // with every session a controlling program ever made.
    static constexpr int maxRecentSessions = 64;
    // The list to store: stored, cut to maxRecentSessions pairs, with the
    // position of every session in windows put in at 2n and 2n + 1 ("0 0" for a
    // session in between that has no pair yet). Pairs of sessions without a
    // window stay as stored; a session at or beyond the bound is not kept.
    static std::vector<int> recentPositionsToStore(std::vector<int> stored, const std::map<int, QPoint>& windows);
};

} // namespace Receiver
