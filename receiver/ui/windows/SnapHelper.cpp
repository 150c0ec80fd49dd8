#include "SnapHelper.h"

#include "IScreenGeometry.h"

#include <QApplication>
#include <QDesktopWidget>

#include <cstdlib>

namespace Receiver {

SnapHelper::SnapHelper(std::shared_ptr<IScreenGeometry> screens, int snapDistance)
    : QObject(nullptr), m_snapDistance(snapDistance), m_screens(std::move(screens))
{
    setupScreenDimensions();
    // The desktop widget watches every screen, those plugged in later too, and
    // names the one resized by its index at that time. By name: Qt 5.15 marks
    // the signal deprecated, yet still emits it.
    connect(QApplication::desktop(), SIGNAL(resized(int)), this, SLOT(slotScreenResized(int)));
}

void SnapHelper::setupScreenDimensions()
{
    m_xEdges.clear();
    m_yEdges.clear();
    const int count = m_screens->getNumScreens();
    for (int i = 0; i < count; ++i) {
        m_xEdges.push_back(m_screens->getScreenCoordinateX(i));
        m_yEdges.push_back(m_screens->getScreenCoordinateY(i));
    }
    if (count <= 0)
        return;
    for (std::list<int>* edges : {&m_xEdges, &m_yEdges}) {
        edges->sort();
        edges->unique();
    }
    m_xEdges.push_back(m_xEdges.back() + m_screens->getScreenWidth(0));
    m_yEdges.push_back(m_yEdges.back() + m_screens->getScreenHeight(0));
}

void SnapHelper::slotScreenResized(int screen)
{
    if (screen == 0)
        setupScreenDimensions();
}

int SnapHelper::snap(const std::list<int>& edges, int distance, int low, int high)
{
    for (int edge : edges)
        if (std::abs(edge - low) < distance)
            return edge;
    for (int edge : edges)
        if (std::abs(edge - high) < distance)
            return edge - (high - low);
    return low;
}

int SnapHelper::getLeft(int left, int right) const
{
    return snap(m_xEdges, m_snapDistance, left, right);
}

int SnapHelper::getTop(int top, int bottom) const
{
    return snap(m_yEdges, m_snapDistance, top, bottom);
}

} // namespace Receiver
