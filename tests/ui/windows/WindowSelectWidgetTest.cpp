// The window picker: its layout, aspect maths and place, the thumbnails it
// builds from the frame buffers, and choosing a window with Tab, digits and the
// mouse. (Keys through a real keyboard grab: PickerKeysTest.cpp.)

#include "PickerFixture.h"

#include "LogCapture.h"
#include "WindowSelectWidget.h"
#include "WindowThumbWidget.h"
#include "X11WindowSelectWidget.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace ViewTest;
using Receiver::WindowSelectWidget;
using Receiver::WindowThumbWidget;

namespace {

struct LayoutCase
{
    // Both counts are -1 where no grid is expected; the test then stops after checking
    // isLaidOut().
    int views, rows, columns;
};

// A picker of n views: the rows and columns its thumbnails stand in (none
// placed, and not laid out, beyond nine or for none).
class PickerLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(PickerLayout, grid_for_the_number_of_views)
{
    REQUIRE_X_DISPLAY();
    // A signal argument of this pointer type can be queued or recorded only once Qt knows the type
    // by name.
    qRegisterMetaType<Receiver::DisplayView*>();
    PickerFixture views;
    views.makeViews(GetParam().views, 640, 480, GetParam().views);
    const WindowSelectWidget picker(&views.director, views.views, nullptr, nullptr);
    EXPECT_EQ(GetParam().rows > 0, picker.isLaidOut());
    // Thumbnails that were never placed would still give positions, and size_t(-1) below would
    // match no set, so the cases without a grid end here.
    if (GetParam().rows <= 0)
        return;
    // A set keeps each coordinate once, so its size is the number of distinct columns or rows.
    // Five views give x values for three columns and y values for two rows, whatever the spacing
    // is.
    std::set<int> columns, rows;
    for (const WindowThumbWidget* thumb : thumbsOf(picker)) {
        columns.insert(thumb->x());
        rows.insert(thumb->y());
    }
    EXPECT_EQ(std::size_t(GetParam().rows), rows.size());
    EXPECT_EQ(std::size_t(GetParam().columns), columns.size());
}

INSTANTIATE_TEST_SUITE_P(OneToTen, PickerLayout,
                         ::testing::Values(LayoutCase{1, 1, 1}, LayoutCase{2, 1, 2}, LayoutCase{3, 1, 3},
                                           LayoutCase{4, 2, 2}, LayoutCase{5, 2, 3}, LayoutCase{6, 2, 3},
                                           LayoutCase{7, 3, 3}, LayoutCase{8, 3, 3}, LayoutCase{9, 3, 3},
                                           LayoutCase{10, -1, -1}, LayoutCase{0, -1, -1}));

// The ratio is divided by growing whole numbers until it is no longer above 1.8. 3840 x 1024 is
// 3.75: by 2 it is 1.875, still too wide, by 3 it is 1.25. Halving again and again would give
// 0.9375 instead. 1920 x 1080 is about 1.78 and stays as it is.
TEST(PickerMaths, base_aspect_divides_wide_desktops_into_screens)
{
    EXPECT_FLOAT_EQ(1.6f, WindowSelectWidget::guessBaseAspect(3840, 1200));
    EXPECT_FLOAT_EQ(1.25f, WindowSelectWidget::guessBaseAspect(3840, 1024)) << "not 1.875";
    EXPECT_FLOAT_EQ(1.25f, WindowSelectWidget::guessBaseAspect(1280, 1024));
    EXPECT_FLOAT_EQ(1920.0f / 1080.0f, WindowSelectWidget::guessBaseAspect(1920, 1080));
    EXPECT_FLOAT_EQ(1.8f, WindowSelectWidget::guessBaseAspect(3600, 1000)) << "1.8 itself is no longer above";
    // An empty size ends at once instead of dividing forever.
    EXPECT_FLOAT_EQ(1.0f, WindowSelectWidget::guessBaseAspect(1280, 0));
    // The fallback of 1 is also what makes the picture of an unsized view a 180 x 180 square in
    // the thumbnail cases below.
    EXPECT_FLOAT_EQ(1.0f, WindowSelectWidget::guessBaseAspect(0, 0));
}

// The thumbnail pictures of a picker whose first view is of a size: a box of
// one screen's proportions within 180 x 180 (a thumbnail is its picture with a
// border of 4 and the 30-pixel number below).
struct ThumbSizeCase
{
    QSize view, picture;
};

// GoogleTest finds this by argument lookup and prints the view size for a case; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ThumbSizeCase& c, std::ostream* os)
{
    *os << c.view.width() << "x" << c.view.height();
}

class PickerThumbs : public ::testing::TestWithParam<ThumbSizeCase>
{
};

TEST_P(PickerThumbs, take_one_screens_proportions)
{
    REQUIRE_X_DISPLAY();
    PickerFixture views;
    const QSize view = GetParam().view;
    // The empty view is first made at an ordinary size and only then shrunk, so the fixture never
    // has to build one of 0 x 0.
    if (view.isEmpty()) {
        views.makeViews(1, 640, 480, 1);
        views.views[0]->resize(view); // a view not yet sized
    } else {
        views.makeViews(1, view.width(), view.height(), 1);
    }
    // The expected picture follows from this size, so a resize that did not take must stop the
    // test here.
    ASSERT_EQ(view, views.views[0]->size());
    const WindowSelectWidget picker(&views.director, views.views, nullptr, nullptr);
    const auto thumbs = thumbsOf(picker);
    ASSERT_EQ(1u, thumbs.size());
    // The 8 is the border of 4 on both sides: a picture of 180 x 144 makes a thumbnail of 188 x
    // 182.
    EXPECT_EQ(GetParam().picture + QSize(8, 8 + 30), thumbs[0]->size());
}

// 1280 x 1024 is 1.25, and 180 / 1.25 = 144. 2560 x 1024 is 2.5, taken as two screens of 1.25;
// there the height is 180 and the width 180 x 1.25 = 225. 1920 x 1200 is 1.6, and 112.5 is cut to
// 112.
INSTANTIATE_TEST_SUITE_P(ViewSizes, PickerThumbs,
                         ::testing::Values(ThumbSizeCase{QSize(1280, 1024), QSize(180, 144)},
                                           ThumbSizeCase{QSize(2560, 1024), QSize(225, 180)},
                                           ThumbSizeCase{QSize(1920, 1200), QSize(180, 112)},
                                           ThumbSizeCase{QSize(0, 0), QSize(180, 180)}));

class Picker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        qRegisterMetaType<Receiver::DisplayView*>();
    }

    // The picker was built on the director and views inside the fixture, so it has to go first.
    void TearDown() override
    {
        picker.reset();
        views.reset();
    }

    // count views of 1280 x 1024, the first connected ones connected, and a picker of them.
    void make(int count, int connected, int width = 1280, int height = 1024)
    {
        // Call this once per test: a second call would destroy the fixture while the picker built
        // on it still exists.
        views = std::make_unique<PickerFixture>();
        views->makeViews(count, width, height, connected);
        picker = std::make_unique<WindowSelectWidget>(&views->director, views->views, nullptr, nullptr);
        // The spy can attach only after the constructor has returned, so it would miss anything
        // emitted during construction. The ten-view test depends on the null choice coming later
        // than that.
        spy = std::make_unique<QSignalSpy>(picker.get(), &WindowSelectWidget::signalWindowSelected);
    }
    // Index of the highlighted thumbnail, or -1 when none is.
    int current() const { return highlightedThumb(*picker); }
    // The picker is driven by key releases, so no press is sent. sendEvent() delivers straight to
    // the picker and returns when it is handled, without focus or a keyboard grab, so the
    // highlight can be read on the next line.
    void release(int key)
    {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(picker.get(), &event);
    }
    // Reads the first recorded signal, so check the count before calling it, and clear the spy
    // between choices.
    Receiver::DisplayView* chosen() const { return spy->at(0).at(0).value<Receiver::DisplayView*>(); }

    std::unique_ptr<PickerFixture> views;
    std::unique_ptr<WindowSelectWidget> picker;
    // Watches one picker object; a test that replaces the picker and still wants to count choices
    // must make a new spy too.
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(Picker, two_views_make_one_row_in_a_frame_436_wide)
{
    make(2, 2);
    const auto thumbs = thumbsOf(*picker);
    ASSERT_EQ(2u, thumbs.size());
    // Pictures of 180 x 144 (one 1280 x 1024 screen), side by side in one row.
    EXPECT_EQ(QSize(180 + 8, 144 + 8 + 30), thumbs[0]->size());
    EXPECT_EQ(thumbs[0]->size(), thumbs[1]->size());
    EXPECT_EQ(QPoint(20, 20), thumbs[0]->pos());
    // Gaps of 20 stand before, between and after the thumbnails: 20 + 188 + 20 + 188 + 20 = 436
    // wide, and 20 + 182 + 20 = 222 high.
    EXPECT_EQ(QPoint(20 + 188 + 20, 20), thumbs[1]->pos());
    EXPECT_EQ(QSize(436, 182 + 40), picker->size());
    EXPECT_TRUE(picker->windowFlags().testFlag(Qt::Popup));
}

// (On a desktop of two screens: PickerPlacementTest.cpp.)
TEST_F(Picker, on_a_desktop_of_one_screen_stands_centred_wherever_the_pointer_is)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(nullptr, screen);
    const QSize desktop = screen->virtualSize();
    // 9 / 5 is the 1.8 limit of the aspect guess in whole numbers. A desktop 1000 high is skipped
    // from a width of 1800 on.
    if (desktop.width() >= desktop.height() * 9 / 5)
        GTEST_SKIP() << "a desktop this wide is taken as several screens";
    make(2, 2);
    picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    // The picker measures 436 x 222, so on a desktop of 1280 x 1024 it would stand at (422, 401).
    // The place is read only after the window is exposed.
    EXPECT_EQ(QPoint((desktop.width() - 436) / 2, (desktop.height() - 222) / 2), placeOnServer(*picker));
}

TEST_F(Picker, five_views_fill_rows_of_three)
{
    make(5, 5);
    const auto thumbs = thumbsOf(*picker);
    ASSERT_EQ(5u, thumbs.size());
    // Thumbnails run left to right, then down: 0, 1, 2 in the first row, 3 and 4 under 0 and 1.
    EXPECT_EQ(thumbs[0]->y(), thumbs[2]->y());
    EXPECT_GT(thumbs[3]->y(), thumbs[2]->y());
    EXPECT_EQ(thumbs[0]->x(), thumbs[3]->x());
    EXPECT_EQ(thumbs[1]->x(), thumbs[4]->x());
    EXPECT_EQ((188 + 20) * 3 + 20, picker->width());
}

TEST_F(Picker, seven_views_fill_three_rows)
{
    make(7, 7, 1920, 1200);
    const auto thumbs = thumbsOf(*picker);
    ASSERT_EQ(7u, thumbs.size());
    EXPECT_EQ(QSize(180 + 8, 112 + 8 + 30), thumbs[0]->size()) << "pictures of 180 x 112";
    EXPECT_GT(thumbs[6]->y(), thumbs[3]->y());
    EXPECT_EQ(thumbs[0]->x(), thumbs[6]->x());
    // Each row takes 150 for the thumbnail and 20 for the gap, so three rows and the last gap make
    // 530.
    EXPECT_EQ((112 + 8 + 30 + 20) * 3 + 20, picker->height());
}

TEST_F(Picker, more_than_nine_views_are_refused_with_a_warning_and_a_null_choice)
{
    // Must exist before the picker is made, since the warning is logged while the constructor
    // runs.
    TestSupport::LogCapture log(3);
    make(10, 10);
    EXPECT_FALSE(picker->isLaidOut());
    ASSERT_EQ(10u, thumbsOf(*picker).size()) << "made, but not placed";
    for (const WindowThumbWidget* thumb : thumbsOf(*picker))
        EXPECT_EQ(QPoint(0, 0), thumb->pos());
    EXPECT_EQ(QSize(0, 0), picker->size());
    EXPECT_NE(std::string::npos,
              log.text().find("WARN  - WindowSelectWidget::selectThumbLayout: can't handle more than 9 windows"));
    EXPECT_EQ(0, spy->count()) << "not before anyone could connect";
    // wait() runs the event loop, which is what lets the postponed null choice arrive.
    ASSERT_TRUE(spy->wait(5000));
    EXPECT_EQ(nullptr, chosen());

    // The X11 picker never grabs the keyboard for it: the grab follows only
    // the show of a picker that laid its views out.
    Receiver::X11WindowSelectWidget x11(&views->director, views->views, nullptr, nullptr);
    EXPECT_FALSE(x11.isLaidOut());
}

TEST_F(Picker, thumbnails_show_the_frame_buffers_once_built)
{
    make(2, 1);
    views->fill(0, 0x00C08040);
    views->fill(1, 0x00102030);
    // The first picker was made before the buffers were filled, so it is dropped and a new one
    // built over the colours. The spy still belongs to the old picker and is not used here.
    picker.reset();
    picker = std::make_unique<WindowSelectWidget>(&views->director, views->views, nullptr, nullptr);
    picker->show();
    ASSERT_TRUE(thumbsReady(*picker));
    const auto thumbs = thumbsOf(*picker);
    for (WindowThumbWidget* thumb : thumbs)
        EXPECT_TRUE(QTest::qWaitFor([&] { return thumb->isVisible(); }, 10000));
    const QImage connected = thumbs[0]->grab().toImage();
    // The point lies well inside the picture, which starts at (4, 4). Setting the alpha bits lets
    // the pixel compare equal to qRgb(), which is always opaque.
    EXPECT_EQ(qRgb(0xC0, 0x80, 0x40), connected.pixel(90, 70) | 0xFF000000) << "the picture";
    EXPECT_EQ(qRgb(0xFF, 0, 0), connected.pixel(1, 1) | 0xFF000000) << "highlighted: a red frame";
    const QImage other = thumbs[1]->grab().toImage();
    // (3, 3) is the last pixel of the 4-wide border, so this also shows that the second thumbnail
    // has no red frame.
    EXPECT_EQ(qRgb(0, 0, 0), other.pixel(3, 3) | 0xFF000000) << "disconnected: black";
    bool redText = false;
    // Row 76 is the middle of a picture 144 high below a border of 4. Where the letters fall
    // depends on the font, so one pure red pixel anywhere along the row is enough.
    for (int x = 4; x < 180 && !redText; ++x)
        redText = (other.pixel(x, 4 + 72) & 0xFFFFFF) == 0xFF0000;
    EXPECT_TRUE(redText) << "\"Disconnected\" in red across the middle";
}

TEST_F(Picker, tab_cycles_the_connected_windows_and_digits_choose_one)
{
    make(4, 3);
    EXPECT_EQ(0, current());
    release(Qt::Key_Tab);
    EXPECT_EQ(1, current());
    // Backtab moves the same way round as Tab: from 1 on to 2, not back to 0.
    release(Qt::Key_Backtab);
    EXPECT_EQ(2, current());
    release(Qt::Key_Tab);
    EXPECT_EQ(0, current()) << "the disconnected fourth is not in the ring";
    release(Qt::Key_4);
    EXPECT_EQ(0, current()) << "a disconnected window's digit changes nothing";
    // Digits count from 1, so key 2 highlights index 1.
    release(Qt::Key_2);
    EXPECT_EQ(1, current());
    release(Qt::Key_Tab);
    EXPECT_EQ(2, current()) << "Tab goes on from the chosen one";
    EXPECT_EQ(0, spy->count());
    // Any of these confirms the highlighted window: 5 has no window among four, and 0 and A stand
    // for none. Clearing the spy makes each key account for exactly one choice.
    for (int key : {int(Qt::Key_5), int(Qt::Key_0), int(Qt::Key_A)}) {
        release(key);
        ASSERT_EQ(1, spy->count()) << key;
        EXPECT_EQ(views->views[2], chosen()) << key;
        spy->clear();
    }
}

TEST_F(Picker, a_click_selects_without_moving_the_tab_order_and_a_double_click_activates)
{
    make(3, 3);
    picker->show();
    const auto thumbs = thumbsOf(*picker);
    // The thumbnails can become visible some time after show(), and the clicks below need them on
    // screen.
    for (WindowThumbWidget* thumb : thumbs)
        ASSERT_TRUE(QTest::qWaitFor([&] { return thumb->isVisible(); }, 10000));
    EXPECT_EQ(0, current());
    QTest::mouseClick(thumbs[2], Qt::LeftButton);
    EXPECT_EQ(2, current()) << "highlighted, and the first no longer";
    // The click left the ring with 0 in front, so Tab goes to 1. After a digit, by contrast, Tab
    // goes on from the window the digit chose.
    release(Qt::Key_Tab);
    EXPECT_EQ(1, current()) << "Tab goes on from the front of the ring";
    QTest::mouseDClick(thumbs[1], Qt::LeftButton);
    ASSERT_GE(spy->count(), 1);
    EXPECT_EQ(views->views[1], chosen());
}

TEST_F(Picker, the_focused_window_is_highlighted_first_unless_disconnected)
{
    views = std::make_unique<PickerFixture>();
    views->makeViews(3, 640, 480, 2);
    Receiver::DisplayView* focused = views->views[1];
    focused->show();
    // A widget has focus only within the active window, so activation must come before the check
    // of hasFocus().
    QApplication::setActiveWindow(focused);
    focused->setFocus();
    ASSERT_TRUE(focused->hasFocus());
    picker = std::make_unique<WindowSelectWidget>(&views->director, views->views, nullptr, nullptr);
    EXPECT_EQ(1, current());

    // The view keeps its focus but is no longer connected, so the highlight falls back to the
    // first connected one.
    views->director.connected.erase(views->views[1]);
    picker = std::make_unique<WindowSelectWidget>(&views->director, views->views, nullptr, nullptr);
    EXPECT_EQ(0, current());

    // No connected window at all: nothing is highlighted, and a key chooses nothing.
    views->director.connected.clear();
    picker = std::make_unique<WindowSelectWidget>(&views->director, views->views, nullptr, nullptr);
    spy = std::make_unique<QSignalSpy>(picker.get(), &WindowSelectWidget::signalWindowSelected);
    EXPECT_EQ(-1, current());
    // With an empty ring Tab does nothing; the single signal counted below comes from the A key
    // and carries a null view.
    release(Qt::Key_Tab);
    release(Qt::Key_A);
    ASSERT_EQ(1, spy->count());
    EXPECT_EQ(nullptr, chosen());
}

} // namespace
