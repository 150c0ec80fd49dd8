#pragma once

#include "IScreenGeometry.h"

#include <QRect>

#include <vector>

namespace ViewTest {

// Screens as a test lays them out; 0 for an index outside them.
class FakeScreens final : public Receiver::IScreenGeometry
{
public:
    explicit FakeScreens(std::vector<QRect> screens) : rects(std::move(screens)) {}
    int getNumScreens() const override { return static_cast<int>(rects.size()); }
    int getScreenCoordinateX(int i) const override { return at(i).x(); }
    int getScreenCoordinateY(int i) const override { return at(i).y(); }
    int getScreenWidth(int i) const override { return at(i).width(); }
    int getScreenHeight(int i) const override { return at(i).height(); }

    std::vector<QRect> rects;

private:
    QRect at(int i) const { return i >= 0 && i < getNumScreens() ? rects[i] : QRect(0, 0, 0, 0); }
};

// Two screens of 1280 x 1024 side by side, and one of 1920 x 1200.
inline const std::vector<QRect> twoSideBySide{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1280, 1024)};
inline const std::vector<QRect> oneScreen{QRect(0, 0, 1920, 1200)};

} // namespace ViewTest
