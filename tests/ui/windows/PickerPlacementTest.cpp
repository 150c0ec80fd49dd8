// Where the window picker appears on a desktop of two 1280 x 1024 screens side
// by side (the test program's own X server of 2560 x 1024): on the screen that
// holds the pointer, centred there, whatever window manager runs.

#include "PickerFixture.h"

#include "WideDisplay.h"
#include "WindowSelectWidget.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>

#include <ostream>

using namespace ViewTest;

namespace {

struct PlacementCase {
    QPoint pointer;
    int screenLeft; // the left edge of the screen the picker belongs on
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << "pointer at " << c.pointer.x() << "," << c.pointer.y();
}

class PickerPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(PickerPlacement, centred_on_the_screen_that_holds_the_pointer)
{
    if (!haveFramingWindowManager())
        GTEST_SKIP() << "no X server of our own";
    qRegisterMetaType<Receiver::DisplayView*>();
    const QPoint pointer = GetParam().pointer;
    QCursor::setPos(pointer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == pointer; }, 5000));

    PickerFixture views;
    views.makeViews(2, 1280, 1024, 2);
    Receiver::WindowSelectWidget picker(&views.director, views.views, nullptr, nullptr);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    const QSize frame = picker.size();
    ASSERT_LT(frame.width(), 1280);
    EXPECT_EQ(QPoint(GetParam().screenLeft + (1280 - frame.width()) / 2, (1024 - frame.height()) / 2),
              placeOnServer(picker));
}

INSTANTIATE_TEST_SUITE_P(TwoScreens, PickerPlacement,
                         ::testing::Values(PlacementCase{QPoint(300, 500), 0},
                                           PlacementCase{QPoint(1279, 0), 0},
                                           PlacementCase{QPoint(1280, 1023), 1280},
                                           PlacementCase{QPoint(2000, 900), 1280},
                                           PlacementCase{QPoint(2559, 10), 1280}));

} // namespace
