#pragma once

#include <QObject>

#include <list>
#include <memory>

namespace Receiver {

class IScreenGeometry;

// Snaps a dragged window's edges to the screens' edges: a left (top) edge within
// the snap distance of a screen's left (top) coordinate lands on it, else a right
// (bottom) edge within reach of one lands there, the window keeping its size.
// The edges are the left (top) coordinates of all screens plus one far edge, the
// largest one plus the width (height) of screen 0; they are rebuilt when the
// desktop reports screen 0 resized, whichever screen is screen 0 by then.
// Threads: GUI thread; needs the QApplication. Ownership: held by the session window, sharing its screen
// geometry.
class SnapHelper final : public QObject
{
    Q_OBJECT

public:
    SnapHelper(std::shared_ptr<IScreenGeometry> screens, int snapDistance);

    // left and right (one past the last pixel) of a window: its snapped left.
    int getLeft(int left, int right) const;
    // top and bottom likewise: its snapped top.
    int getTop(int top, int bottom) const;
    void setupScreenDimensions();

private slots:
    void slotScreenResized(int screen);

private:
    static int snap(const std::list<int>& edges, int distance, int low, int high);

    std::list<int> m_xEdges;
    std::list<int> m_yEdges;
    int m_snapDistance;
    std::shared_ptr<IScreenGeometry> m_screens;
};

} // namespace Receiver
