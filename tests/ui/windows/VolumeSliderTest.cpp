// The volume slider's wedge (the filled triangle for a value, the pale full
// wedge when disabled), its steps by click and by holding the button, dragging
// past the ends, and volumeChanged at the end of each interaction; the mute
// button's pictures and its toggle from what it shows. Ticks of the hold timer
// are driven by calling the slider's slot.
#include "SimpleButton.h"
#include "VolumeSlider.h"
#include "XvfbGuard.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

using Receiver::SimpleButton;
using Receiver::VolumeSlider;

// A slider of width x height at percent: the pixels inside its filled triangle
// take the fill colour, those beyond it do not (a wedge too narrow to draw, or
// at 0, fills none).
struct WedgeCase
{
    int width, height, percent;
    std::vector<QPoint> filled, clear;
};

void PrintTo(const WedgeCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " at " << c.percent;
}

const QColor wedgeFill(123, 147, 238);

// The tip window of the one slider alive: a top-level label of the tool-tip kind.
QLabel& tipOf()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label && label->windowType() == Qt::ToolTip)
            return *label;
    }
    throw std::runtime_error("the slider has no tip window");
}

class Wedge : public ::testing::TestWithParam<WedgeCase>
{
};

TEST_P(Wedge, fills_the_triangle_of_the_value)
{
    if (!TestSupport::haveXDisplay())
        GTEST_SKIP() << "no X display";
    const WedgeCase& c = GetParam();
    VolumeSlider slider;
    slider.setMaximumHeight(c.height);
    slider.resize(c.width, c.height);
    slider.setValue(c.percent);
    const QImage image = slider.grab().toImage();
    ASSERT_EQ(image.size(), QSize(c.width, c.height));
    for (const QPoint& p : c.filled)
        EXPECT_EQ(image.pixelColor(p), wedgeFill) << "filled at " << p.x() << "," << p.y();
    for (const QPoint& p : c.clear)
        EXPECT_NE(image.pixelColor(p), wedgeFill) << "clear at " << p.x() << "," << p.y();
    if (c.filled.empty()) {
        int fillPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                fillPixels += image.pixelColor(x, y) == wedgeFill;
        EXPECT_EQ(fillPixels, 0) << "nothing filled";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Wedge,
    ::testing::Values(
        // (1, 15), (54, 15), (59, 8): below the slope up to the value, nothing beyond.
        WedgeCase{120, 16, 50, {QPoint(30, 13), QPoint(50, 13), QPoint(52, 12)}, {QPoint(30, 10), QPoint(70, 14), QPoint(100, 13)}},
        WedgeCase{120, 16, 0, {}, {}},
        // (1, 15), (107, 15), (118, 1): the whole wedge.
        WedgeCase{120, 16, 100, {QPoint(30, 13), QPoint(60, 13), QPoint(105, 5)}, {QPoint(30, 10), QPoint(116, 13)}},
        // Narrower than 15 pixels: no wedge, and no division by its zero width.
        WedgeCase{14, 16, 50, {}, {}}));

class Slider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::haveXDisplay())
            GTEST_SKIP() << "no X display";
        m_slider.resize(120, 16);
        m_slider.setValue(50);
    }
    QColor pixel(int x, int y)
    {
        return m_slider.grab().toImage().pixelColor(x, y);
    }
    // A move with the left button held (QTest's moves carry no buttons).
    void drag(int x)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 8), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_slider, &move);
    }

    VolumeSlider m_slider;
};

TEST_F(Slider, draws_its_value_and_the_pale_full_wedge_when_disabled)
{
    EXPECT_EQ(m_slider.sizeHint(), QSize(120, 16));
    EXPECT_EQ(tipOf().text(), "50");
    const QColor fill(123, 147, 238);
    EXPECT_EQ(pixel(30, 13), fill) << "inside the filled part";
    EXPECT_NE(pixel(90, 13), fill) << "beyond the value";
    m_slider.setEnabled(false);
    EXPECT_EQ(pixel(90, 13), QColor(217, 225, 255));
    EXPECT_EQ(pixel(30, 13), QColor(217, 225, 255));
}

TEST(SliderTip, a_slider_never_moved_shows_its_value_when_held)
{
    if (!TestSupport::haveXDisplay())
        GTEST_SKIP() << "no X display";
    VolumeSlider slider; // at 0, as the panel leaves it without audio or at a muted volume
    slider.resize(120, 16);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    slider.timerFired(); // 200 ms
    EXPECT_TRUE(tipOf().isVisible());
    EXPECT_EQ(tipOf().text(), "0");
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
}

TEST_F(Slider, a_short_click_steps_ten_toward_it_and_ends_with_volume_changed)
{
    QSignalSpy changed(&m_slider, &VolumeSlider::volumeChanged);
    QTest::mouseClick(&m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 8));
    EXPECT_EQ(m_slider.value(), 60);
    QTest::mouseClick(&m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    EXPECT_EQ(m_slider.value(), 50);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(Slider, holding_shows_the_tip_then_steps_every_tick_past_the_click)
{
    QSignalSpy changed(&m_slider, &VolumeSlider::volumeChanged);
    QTest::mousePress(&m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(66, 8)); // 55: above 50
    m_slider.timerFired(); // 200 ms
    EXPECT_TRUE(tipOf().isVisible());
    EXPECT_EQ(m_slider.value(), 50);
    for (int expected : {60, 70, 80}) {
        m_slider.timerFired(); // every 100 ms
        EXPECT_EQ(m_slider.value(), expected);
    }
    EXPECT_EQ(tipOf().text(), "80");
    EXPECT_EQ(changed.count(), 0);
    QTest::mouseRelease(&m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(66, 8));
    EXPECT_FALSE(tipOf().isVisible());
    EXPECT_EQ(m_slider.value(), 80);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(Slider, dragging_after_the_first_tick_follows_the_pointer_within_the_range)
{
    QTest::mousePress(&m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(60, 8));
    drag(30);
    EXPECT_EQ(m_slider.value(), 50) << "no drag before the first tick";
    m_slider.timerFired();
    drag(30);
    EXPECT_EQ(m_slider.value(), 25) << "dragged";
    drag(300);
    EXPECT_EQ(m_slider.value(), 100);
    drag(-40);
    EXPECT_EQ(m_slider.value(), 0);
    QTest::mouseRelease(&m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(-40, 8));
    EXPECT_EQ(m_slider.value(), 0);
    drag(60);
    EXPECT_EQ(m_slider.value(), 0) << "no drag after the release";
}

QPixmap filled(const QColor& colour)
{
    QPixmap picture(24, 24);
    picture.fill(colour);
    return picture;
}

TEST(MuteButton, shows_the_picture_of_its_state_from_the_next_set_on_and_a_click_asks_for_the_other)
{
    REQUIRE_X_DISPLAY();
    SimpleButton button(nullptr, "muteAudioSB");
    EXPECT_EQ(button.objectName(), "muteAudioSB");
    EXPECT_TRUE(button.isCheckable());
    QIcon icons;
    icons.addPixmap(filled(Qt::red), QIcon::Normal, QIcon::On);
    icons.addPixmap(filled(Qt::green), QIcon::Normal, QIcon::Off);
    button.setIcons(icons);
    EXPECT_TRUE(button.picture().isNull()) << "no picture before setOn";
    EXPECT_EQ(button.sizeHint(), QSize(28, 28));

    button.setOn(true);
    EXPECT_EQ(button.picture().toImage().pixelColor(5, 5), QColor(Qt::red));
    button.setOn(false);
    EXPECT_EQ(button.picture().toImage().pixelColor(5, 5), QColor(Qt::green));

    QSignalSpy toggled(&button, &SimpleButton::toggled);
    button.setOn(true);
    EXPECT_EQ(toggled.count(), 0) << "showing a state is no user's toggle";
    button.click();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled[0][0].toBool()) << "shown on: a click asks for off";
    EXPECT_EQ(button.picture().toImage().pixelColor(5, 5), QColor(Qt::red)) << "until the listener's setOn";
}

} // namespace
