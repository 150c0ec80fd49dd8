// Where a session window goes: the snapping arithmetic and the position checks
// over chosen screens, and a real window on the test's one-screen X display
// taking, keeping and checking its stored position and snapping while dragged.

#include "ViewFixture.h"

#include "FakeScreens.h"

#include "DisplayViewMenubar.h"
#include "DisplayViewWindow.h"
#include "StubDirector.h"
#include "QProperty.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "SnapHelper.h"
#include "UserProperties.h"
#include "WindowPlacement.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QSignalSpy>
#include <QTest>

#include <list>
#include <map>
#include <memory>
#include <vector>

using namespace ViewTest;
using Receiver::WindowPlacement;

namespace {

// One horizontal snap: the window's left and right coordinates, and the left coordinate that
// should come back. The width is high minus low, and snapping the right edge must preserve it.
struct SnapCase
{
    int low, high, expected;
};

class SnapLeft : public ::testing::TestWithParam<SnapCase>
{
};

TEST_P(SnapLeft, snaps_the_left_edge_first_then_the_right_within_nine_pixels)
{
    // The reach is given as 10 and is exclusive: a distance of 9 snaps and one of 10 does not.
    Receiver::SnapHelper snap(std::make_shared<FakeScreens>(twoSideBySide), 10);
    EXPECT_EQ(GetParam().expected, snap.getLeft(GetParam().low, GetParam().high));
}

// With edges at 0, 1280 and 2560, (475, 1275) has its right side 5 short of 1280, so the left
// becomes 1280 - 800 = 480. In (4, 1284) both sides are 4 away from an edge and the left one wins,
// giving 0. The pair 2551 and 2550 tests the reach on the right side: 9 away gives 2560 - 801 =
// 1759, while 10 away leaves 1750.
INSTANTIATE_TEST_SUITE_P(EdgesAt0And1280And2560, SnapLeft,
                         ::testing::Values(SnapCase{7, 807, 0}, SnapCase{1275, 2075, 1280},
                                           SnapCase{475, 1275, 480}, SnapCase{4, 1284, 0}, SnapCase{20, 820, 20},
                                           SnapCase{9, 809, 0}, SnapCase{10, 810, 10}, SnapCase{-9, 791, 0},
                                           SnapCase{1750, 2551, 1759}, SnapCase{1750, 2550, 1750},
                                           SnapCase{2555, 2600, 2560}));

TEST(SnapHelper, edges_are_the_screens_origins_plus_one_far_edge_sized_by_screen_0)
{
    // The test keeps its own pointer to the screens so that it can change them under the helper
    // later on.
    auto screens = std::make_shared<FakeScreens>(twoSideBySide);
    Receiver::SnapHelper snap(screens, 10);
    // x edges 0, 1280 and 2560 (1280 past the last origin), y edges 0 and 1024.
    EXPECT_EQ(0, snap.getLeft(5, 505));
    EXPECT_EQ(1280, snap.getLeft(1285, 1785));
    // The right side at 2555 is 5 short of 2560, so the window of 500 moves to 2060.
    EXPECT_EQ(2560 - 500, snap.getLeft(2055, 2555)) << "the right edge to the far edge";
    EXPECT_EQ(3000, snap.getLeft(3000, 3500)) << "no edge beyond";
    EXPECT_EQ(1024, snap.getTop(1019, 1519));
    // The vertical axis works alike: the bottom at 1020 is 4 short of 1024, which gives 524.
    EXPECT_EQ(1024 - 500, snap.getTop(520, 1020));
    EXPECT_EQ(1500, snap.getTop(1500, 1700)) << "no edge beyond";

    // Unordered screens of different sizes: the far edge takes screen 0's width
    // (x edges 0, 1280, 3200; y edges 0, 1200).
    screens->rects = {QRect(1280, 0, 1920, 1200), QRect(0, 0, 1280, 1024)};
    // The helper works from edges it computed earlier; changed rectangles count only after this
    // call.
    snap.setupScreenDimensions();
    // The far edge is the largest origin plus the width of screen 0, here 1280 + 1920 = 3200. The
    // right side at 3195 is 5 short of it, so the left becomes 2700.
    EXPECT_EQ(3200 - 500, snap.getLeft(2695, 3195));
    EXPECT_EQ(2555, snap.getLeft(2555, 3055)) << "no edge at 2560 any more";
    EXPECT_EQ(1200, snap.getTop(1195, 1295));
    EXPECT_EQ(1020, snap.getTop(1020, 1120)) << "no edge at 1024";

    // Without screens there is no screen 0 to take a size from, so the edge lists must end up
    // empty, and even a window at 3 stays where it is.
    screens->rects.clear();
    snap.setupScreenDimensions();
    EXPECT_EQ(3, snap.getLeft(3, 500)) << "no screens: nothing snaps";
    EXPECT_EQ(3, snap.getTop(3, 500));
}

// The desktop widget reports a resize of whichever screen has that index then,
// screens plugged in after the helper was made too (the test's X server can
// neither add, replace nor resize a screen: the test gives the desktop's report).
TEST(SnapHelper, only_a_resize_of_screen_0_rebuilds_the_edges)
{
    auto screens = std::make_shared<FakeScreens>(twoSideBySide);
    Receiver::SnapHelper snap(screens, 10);
    // Screen 0 grows to 1600 and screen 1 moves along with it, but nobody has told the helper yet.
    screens->rects[0].setWidth(1600);
    screens->rects[1].moveLeft(1600);
    QDesktopWidget* desktop = QApplication::desktop();
    // Emits the desktop's signal by name. Sender and caller are on the same thread, so directly
    // connected receivers have run when this returns and the edges can be checked at once.
    ASSERT_TRUE(QMetaObject::invokeMethod(desktop, "resized", Q_ARG(int, 1)));
    EXPECT_EQ(1280, snap.getLeft(1285, 1785)) << "the edges as they were";
    EXPECT_EQ(1605, snap.getLeft(1605, 2105));
    ASSERT_TRUE(QMetaObject::invokeMethod(desktop, "resized", Q_ARG(int, 0)));
    EXPECT_EQ(1600, snap.getLeft(1605, 2105)) << "rebuilt: 0, 1600, 3200";
    // 1285 was 5 away from the old edge at 1280. Staying put shows that the rebuild replaced the
    // edges and did not add to them.
    EXPECT_EQ(1285, snap.getLeft(1285, 1785));
    EXPECT_EQ(3200 - 500, snap.getLeft(2695, 3195));
}

// One check of a wanted position against a set of screens. The expected result is either the
// position itself or the origin.
struct PlacementCase
{
    const char* name;
    std::vector<QRect> screens;
    QPoint position;
    // The distance from the frame's top-left corner to the client area's. Visibility is measured
    // on the client area, while the position given and returned is the frame's.
    QPoint clientOffset;
    QPoint expected;
};

class Placement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(Placement, keeps_a_position_showing_41_by_41_on_the_screen_holding_its_top_left)
{
    const PlacementCase& c = GetParam();
    FakeScreens screens(c.screens);
    // The client size is fixed at 800 x 600, which the overlaps in the table are worked out from.
    EXPECT_EQ(c.expected, WindowPlacement::acceptedPosition(screens, c.position, c.clientOffset, QSize(800, 600)));
}

// On a screen 1920 wide, x = 1879 leaves 41 columns visible and is kept; 1880 leaves 40 and falls
// back to the origin. Hanging off the left, -759 + 800 = 41 is still enough. With a client offset
// of 5, a frame at 1875 puts the client at 1880, so 40 columns remain and it is refused. At 1250
// on two screens only 30 columns lie on screen 0, which holds the corner, although 770 lie on the
// other.
INSTANTIATE_TEST_SUITE_P(
    ClientOf800x600, Placement,
    ::testing::Values(PlacementCase{"far_off_one_screen", oneScreen, {5000, 5000}, {0, 0}, {0, 0}},
                      PlacementCase{"inside", oneScreen, {100, 100}, {0, 0}, {100, 100}},
                      PlacementCase{"overlap_41_wide", oneScreen, {1879, 100}, {0, 0}, {1879, 100}},
                      PlacementCase{"overlap_40_wide", oneScreen, {1880, 100}, {0, 0}, {0, 0}},
                      PlacementCase{"overlap_41_high", oneScreen, {100, 1159}, {0, 0}, {100, 1159}},
                      PlacementCase{"overlap_40_high", oneScreen, {100, 1160}, {0, 0}, {0, 0}},
                      // The top-left lies off screen, so screen 0 judges.
                      PlacementCase{"hanging_left_41", oneScreen, {-759, 0}, {0, 0}, {-759, 0}},
                      PlacementCase{"hanging_left_40", oneScreen, {-760, 0}, {0, 0}, {0, 0}},
                      // The frame's top-left: the client area lies further in.
                      PlacementCase{"frame_offset_40", oneScreen, {1875, 100}, {5, 25}, {0, 0}},
                      PlacementCase{"frame_offset_41", oneScreen, {1874, 100}, {5, 25}, {1874, 100}},
                      PlacementCase{"second_screen", twoSideBySide, {1400, 100}, {0, 0}, {1400, 100}},
                      // Mostly on screen 1, but only the screen of the top-left counts.
                      PlacementCase{"judged_by_first_screen", twoSideBySide, {1250, 100}, {0, 0}, {0, 0}},
                      PlacementCase{"right_of_both", twoSideBySide, {2600, 100}, {0, 0}, {0, 0}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(RecentPositions, pair_n_belongs_to_session_n)
{
    // The list is flat: session n has its x at index 2n and its y at 2n + 1, so session 1 reads
    // elements 2 and 3.
    const std::vector<int> two{10, 10, 300, 200};
    EXPECT_EQ(QPoint(300, 200), WindowPlacement::recentPosition(two, 1));
    EXPECT_EQ(QPoint(10, 10), WindowPlacement::recentPosition(two, 0));
    EXPECT_EQ(QPoint(0, 0), WindowPlacement::recentPosition({10, 10}, 1));
    // Element 2 exists but element 3 does not. An x without a y must not be used, so the result is
    // the origin.
    EXPECT_EQ(QPoint(0, 0), WindowPlacement::recentPosition({10, 10, 5}, 1)) << "half a pair";
    // A negative session number must be caught before it becomes an index.
    EXPECT_EQ(QPoint(0, 0), WindowPlacement::recentPosition(two, -1));
}

// One merge of the stored flat list with the positions of the windows now open, keyed by session
// number.
struct StoreCase
{
    const char* name;
    std::vector<int> stored;
    std::map<int, QPoint> windows;
    std::vector<int> expected;
};

class RecentPositionsStored : public ::testing::TestWithParam<StoreCase>
{
};

TEST_P(RecentPositionsStored, keep_pair_n_for_session_n_within_the_bound)
{
    // The stored list is the base and open windows overwrite their own pairs, so sessions without
    // a window keep what was stored for them.
    EXPECT_EQ(GetParam().expected, WindowPlacement::recentPositionsToStore(GetParam().stored, GetParam().windows));
}

// A list as long as the bound allows: session n at (n, 100 + n).
std::vector<int> fullList()
{
    std::vector<int> list;
    for (int n = 0; n < WindowPlacement::maxRecentSessions; ++n) {
        list.push_back(n);
        list.push_back(100 + n);
    }
    return list;
}

// The full list with one session's pair replaced. The session must lie below the bound, since the
// elements are indexed without a check.
std::vector<int> fullListWith(int session, int x, int y)
{
    std::vector<int> list = fullList();
    list[2 * static_cast<std::size_t>(session)] = x;
    list[2 * static_cast<std::size_t>(session) + 1] = y;
    return list;
}

// Sessions count from 0, so the highest one with a stored pair is the bound minus one.
const int lastKept = WindowPlacement::maxRecentSessions - 1;

// A session with neither a window nor a stored pair gets 0 0 as a filler, so that later pairs keep
// their index: windows 0 and 2 over a list holding one pair give three pairs. Session 100000
// checks that a high number is dropped and does not stretch the list.
INSTANTIATE_TEST_SUITE_P(
    Table, RecentPositionsStored,
    ::testing::Values(
        StoreCase{"gap_between_windows", {10, 10}, {{0, {100, 50}}, {2, {300, 80}}}, {100, 50, 0, 0, 300, 80}},
        StoreCase{"pair_of_a_session_gone_stays", {1, 2, 3, 4, 5, 6}, {{0, {100, 50}}, {2, {300, 80}}},
                  {100, 50, 3, 4, 300, 80}},
        StoreCase{"longer_stored_list_kept", {1, 2, 3, 4, 5, 6}, {{0, {7, 8}}}, {7, 8, 3, 4, 5, 6}},
        StoreCase{"last_session_kept", {}, {{lastKept, {9, 9}}}, [] {
                      // Zeros for the sessions before the last one, two per session; the pair 9 9
                      // then brings the list to exactly the bound.
                      std::vector<int> gaps(2 * static_cast<std::size_t>(lastKept), 0);
                      gaps.insert(gaps.end(), {9, 9});
                      return gaps;
                  }()},
        StoreCase{"sessions_beyond_the_bound_not_kept", fullList(),
                  {{lastKept + 1, {9, 9}}, {100000, {9, 9}}}, fullList()},
        StoreCase{"an_old_longer_list_is_cut", [] {
                      // Adds 400 values, which are 200 pairs past the bound. The result must lose
                      // them all and still take session 1's new pair.
                      std::vector<int> old = fullList();
                      old.resize(old.size() + 400, 7);
                      return old;
                  }(),
                  {{1, {5, 5}}}, fullListWith(1, 5, 5)}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// Session windows on the test's X display (one screen of 1920 x 1200, no window
// manager), directed by nobody.
class WindowPlacing : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_X_DISPLAY(); }

    // Windows go first because they host views that belong to the sessions.
    void TearDown() override
    {
        windows.clear();
        sessions.clear();
    }

    // A new session's view of 400 x 300 (not yet in a window) and its number.
    Receiver::DisplayView* newView()
    {
        // Adds an empty slot that makeSessionWithView fills. The vector keeps the session alive
        // until TearDown.
        sessions.emplace_back();
        Receiver::DisplayView* view = makeSessionWithView(sessions.back());
        sessions.back()->getDisplayModel()->setResolution(400, 300);
        processEvents();
        return view;
    }
    Receiver::DisplayViewWindow& host(Receiver::DisplayView* view)
    {
        // The director is passed to the window, so it is declared before the windows and outlives
        // them.
        windows.push_back(std::make_unique<Receiver::DisplayViewWindow>(director));
        windows.back()->setDisplayViewWidget(view);
        processEvents();
        return *windows.back();
    }
    std::string name(const char* templ, int session) const
    {
        return table().buildPerSessionPropertyName(templ, session);
    }
    // Gives session its own value of a window setting (visibility or a coordinate)
    // before its window exists.
    void preset(const char* templ, int session, const std::string& value)
    {
        // Among the settings used here only the visibility is a Bool; the coordinates are Int.
        const bool isVisibility = std::string(templ) == Receiver::Keys::SessionWindowIsVisible;
        table().addPerSessionProperty(templ, value, session,
                                      isVisibility ? ZyrUtilities::Property::Bool : ZyrUtilities::Property::Int);
        // The property must be added first, because the guard throws for a name that the table
        // does not have.
        settings.set(name(templ, session), value);
    }
    QPoint stored(int session) const
    {
        // Both lookups are dereferenced unchecked, so the session's coordinate properties must
        // exist, through preset or a hosted window.
        return QPoint(table().getProperty(name(Receiver::Keys::SessionWindowX, session))->slotGetValueAsInt(),
                      table().getProperty(name(Receiver::Keys::SessionWindowY, session))->slotGetValueAsInt());
    }
    // The recent positions with the pair of session set and every other pair at (1, 1).
    void recent(int session, QPoint position, bool withPair = true)
    {
        // For session 2 at (300, 200) the text is "1 1 1 1 300 200". Without the pair it stops
        // after the fillers, so the list is too short for that session. The fillers differ from
        // the origin, so reading a wrong pair would show.
        std::string text;
        for (int i = 0; i < session; ++i)
            text += "1 1 ";
        if (withPair)
            text += std::to_string(position.x()) + " " + std::to_string(position.y());
        settings.setKey(Receiver::Keys::RecentWindowPositions, text);
    }

    static Receiver::UserProperties& table() { return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance(); }

    // Members are destroyed in reverse order, so the settings are put back last, when no window is
    // left to react to them.
    SettingGuard settings;
    ViewTest::StubDirector director;
    std::vector<std::unique_ptr<ScriptedSession>> sessions;
    std::vector<std::unique_ptr<Receiver::DisplayViewWindow>> windows;
};

TEST_F(WindowPlacing, an_unplaced_session_takes_its_recent_pair_or_the_origin)
{
    Receiver::DisplayView* view = newView();
    const int n = view->getSessionId();
    // The pair must be in place before host, since the window chooses its position when it takes
    // the view.
    recent(n, {300, 200});
    Receiver::DisplayViewWindow& window = host(view);
    EXPECT_EQ(QPoint(300, 200), stored(n));
    EXPECT_EQ(QRect(300, 200, 400, 300), window.geometry());

    Receiver::DisplayView* beyond = newView();
    recent(beyond->getSessionId(), {}, false);
    host(beyond);
    EXPECT_EQ(QPoint(0, 0), stored(beyond->getSessionId()));

    // A position given for x only: the pair replaces both.
    Receiver::DisplayView* half = newView();
    // A single coordinate does not count as a placement: the 500 is given up for the pair's 60,
    // and is not combined with its y.
    preset(Receiver::Keys::SessionWindowX, half->getSessionId(), "500");
    recent(half->getSessionId(), {60, 70});
    host(half);
    EXPECT_EQ(QPoint(60, 70), stored(half->getSessionId()));

    // A position given in full wins over the pair.
    Receiver::DisplayView* given = newView();
    preset(Receiver::Keys::SessionWindowX, given->getSessionId(), "500");
    preset(Receiver::Keys::SessionWindowY, given->getSessionId(), "400");
    host(given);
    EXPECT_EQ(QPoint(500, 400), stored(given->getSessionId()));
}

TEST_F(WindowPlacing, a_position_off_the_screen_becomes_the_origin_before_the_first_placement)
{
    Receiver::DisplayView* view = newView();
    const int n = view->getSessionId();
    preset(Receiver::Keys::SessionWindowX, n, "5000");
    preset(Receiver::Keys::SessionWindowY, n, "5000");
    Receiver::DisplayViewWindow& window = host(view);
    // The setting itself is corrected, not just the window, so a later show reads the origin as
    // well.
    EXPECT_EQ(QPoint(0, 0), stored(n));
    EXPECT_EQ(QPoint(0, 0), window.geometry().topLeft());
}

TEST_F(WindowPlacing, visibility_setting_decides_whether_show_shows_and_where)
{
    // A window manager could shift the window by its frame, and the exact positions below would
    // not hold.
    REQUIRE_NO_WINDOW_MANAGER();
    Receiver::DisplayView* view = newView();
    const int n = view->getSessionId();
    preset(Receiver::Keys::SessionWindowIsVisible, n, "0");
    preset(Receiver::Keys::SessionWindowX, n, "150");
    preset(Receiver::Keys::SessionWindowY, n, "120");
    Receiver::DisplayViewWindow& window = host(view);
    // Connecting would show the window, but the session's visibility setting of 0 holds it back
    // until that setting changes.
    window.connected("sender");
    EXPECT_FALSE(window.isVisible());
    settings.set(name(Receiver::Keys::SessionWindowIsVisible, n), "1");
    processEvents();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(QPoint(150, 120), window.pos());
}

TEST_F(WindowPlacing, moves_are_stored_while_shown_and_a_new_position_moves_only_a_shown_window)
{
    REQUIRE_NO_WINDOW_MANAGER();
    Receiver::DisplayView* view = newView();
    const int n = view->getSessionId();
    preset(Receiver::Keys::SessionWindowX, n, "10");
    preset(Receiver::Keys::SessionWindowY, n, "20");
    Receiver::DisplayViewWindow& window = host(view);
    QSignalSpy moves(&window, &Receiver::DisplayViewWindow::signalMoveEvent);

    // Hidden: a programmatic move is not recorded; a new position only tells.
    window.move(300, 300);
    processEvents();
    EXPECT_EQ(QPoint(10, 20), stored(n));
    // Forgets the signals of the move above, so the count below comes from the changed setting
    // alone.
    moves.clear();
    settings.set(name(Receiver::Keys::SessionWindowX, n), "40");
    processEvents();
    EXPECT_GE(moves.count(), 1);
    // The hidden window has not followed the setting. The signal still tells listeners that the
    // stored position is a new one.
    EXPECT_EQ(QPoint(300, 300), window.pos());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The x comes from the setting changed while hidden and the y from the first preset; the move
    // to (300, 300) left no trace.
    EXPECT_EQ(QPoint(40, 20), window.pos()) << "shown at the stored position";
    window.move(222, 111);
    processEvents();
    EXPECT_EQ(QPoint(222, 111), stored(n));

    // Shown: a new position is checked first, then taken.
    settings.set(name(Receiver::Keys::SessionWindowY, n), "9000");
    processEvents();
    // 9000 lies below the screen, so the whole position is refused and x goes from 222 to 0 as
    // well. The server carries out the move in its own time, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == QPoint(0, 0); }, 5000)) << window.pos().y();
    EXPECT_EQ(QPoint(0, 0), stored(n));
}

// A borderless window dragged by its toolbar.
class WindowDrag : public WindowPlacing
{
protected:
    void SetUp() override
    {
        WindowPlacing::SetUp();
        // A skip in the base SetUp returns from that function only. Without this check the code
        // below would go on to create windows without a display.
        if (IsSkipped())
            return;
        Receiver::DisplayView* view = newView();
        preset(Receiver::Keys::SessionWindowX, view->getSessionId(), "200");
        preset(Receiver::Keys::SessionWindowY, view->getSessionId(), "100");
        window = &host(view);
        window->enableBorders(false);
        window->show();
        // The drag takes hold of the toolbar's label, so the toolbar has to be shown before the
        // button is pressed.
        window->showMenubar(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        drag = std::make_unique<ToolbarDrag>(*window);
    }

    // The move event is sent directly and handled before dragTo returns, so the position can be
    // read without running the event loop.
    QPoint dragTo(int x, int y)
    {
        drag->dragTo(x, y);
        return window->pos();
    }

    Receiver::DisplayViewWindow* window = nullptr;
    std::unique_ptr<ToolbarDrag> drag;
};

TEST_F(WindowDrag, edges_within_nine_pixels_of_a_screen_edge_snap_to_it)
{
    ASSERT_TRUE(drag->press());
    EXPECT_EQ(QPoint(250, 130), dragTo(250, 130)) << "far from every edge";
    // While dragged, the window is taken out of a window manager's control; the release below must
    // give it back.
    EXPECT_TRUE(ViewTest::overrideRedirect(window->winId()));
    EXPECT_EQ(QPoint(0, 130), dragTo(9, 130)) << "left edge at 9";
    EXPECT_EQ(QPoint(10, 130), dragTo(10, 130)) << "left edge at 10";
    EXPECT_EQ(QPoint(300, 0), dragTo(300, 5)) << "top edge at 5";
    // Computed from the real frame width. For a frame 400 wide this is 1520, and a drag to 1514
    // leaves the right side 6 short of 1920, so it snaps back to 1520.
    const int right = 1920 - window->frameGeometry().width();
    // Keeps the right-hand target well away from the left edge, so that only the right side can
    // cause the snap.
    ASSERT_GT(right, 100);
    EXPECT_EQ(QPoint(right, 130), dragTo(right - 6, 130)) << "right edge 6 short of the screen's";
    EXPECT_EQ(QPoint(0, 130), dragTo(-4, 130)) << "the left edge wins";
    drag->release();
    EXPECT_FALSE(ViewTest::isDragged(*window));
    EXPECT_FALSE(ViewTest::overrideRedirect(window->winId()));

    window->enableSnap(false);
    // A new press records the window's present position as the start, so the targets below are
    // again absolute frame positions.
    ASSERT_TRUE(drag->press());
    EXPECT_EQ(QPoint(9, 130), dragTo(9, 130)) << "snapping off";
    // Here x is 6 and y is 2 away from an edge. Both stay as they are, so the switch covers both
    // axes.
    EXPECT_EQ(QPoint(right - 6, 2), dragTo(right - 6, 2));
    drag->release();
}

} // namespace
