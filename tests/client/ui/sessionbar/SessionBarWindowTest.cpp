// The session bar's window and the edge strip on an Xvfb of the tests' own:
// entries laid out by session id, the toolbar and the scroll buttons, the
// call-up sliding in from each edge, hiding by itself and on request,
// dragging along the edges, the status button's popup, and the strip that
// calls the bar up when the pointer rests on the edge.

#include "SessionBarTestSupport.h"
#include "SystemPaths.h"

#include "CxAssignmentQueue.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using ostrel_dovra_clientlib::CxConnectionBarSettings;

using namespace SessionBarTest;
using ostrel_dovra_clientlib::CxAssignmentState;

namespace {

// Pixels count from 0, so the right edge is column W - 1 = 1279 and the bottom edge is row H - 1 =
// 1023; the strip and the slide positions below are reckoned from these.
constexpr int W = 1280, H = 1024; // the tests' screen

// Takes the point in screen coordinates and maps it into the target at the time of the call, so a
// drag can be written as offsets from one fixed point although the bar moves under it. The event
// is delivered synchronously, and the caller can check its effect on the next line.
void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint global)
{
    // The fifth argument is the set of buttons held after the event: none once a button is
    // released, otherwise the given one. A move sent with Qt::NoButton is therefore plain
    // hovering.
    QMouseEvent event(type, target->mapFromGlobal(global), global, button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Starts each test with a strip and a bar that does not time out. Tests about hiding by itself set
// AutoHideTimeout again before they call StartShowing.
class SessionBarWindow : public SessionBarFixture
{
protected:
    void SetUp() override
    {
        SessionBarFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the bar
        // would be started although the fixture was not set up.
        if (IsSkipped())
            return;
        config().ConnectionBar.AutoHideTimeout = 0; // stays until hidden
        startBar();
    }
    // The strip waits to call the bar up: its timer of the configured show
    // delay runs.
    bool callUpPending() { return TimerRunsAt(*strip, {config().ConnectionBar.ShowDelay}); }
};

TEST_F(SessionBarWindow, lays_entries_out_by_session_id_with_their_short_names)
{
    // The order of arrival (7, 3, 5), the order by name and the order by id all differ, so only
    // sorting by id gives the expected row.
    bar().OnAssignmentAdded("gamma.corp.example", 7);
    bar().OnAssignmentAdded("alpha", 3);
    bar().OnAssignmentAdded("a-very-long-name.example", 5);
    settle();
    ASSERT_EQ(entryCount(), 3);
    // Ids 3, 5, 7 from the left, 85 pixels apart.
    EXPECT_EQ(entry(0).name->text(), "alpha");
    // A name is shown up to its first dot, and the 16 characters left here are still more than the
    // 10 that are centred.
    EXPECT_EQ(entry(1).name->text(), "a-very-long-name");
    EXPECT_EQ(entry(2).name->text(), "gamma");
    EXPECT_EQ(entry(0).name->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(entry(1).name->alignment() & Qt::AlignLeft) << "more than 10 characters";
    EXPECT_EQ(entry(1).name->width(), 75);

    // Entry i starts at x = 10 + 85 * i, and its widgets keep fixed offsets from there. For entry
    // 2 that is 180, which puts its status button at 180 + 21 = 201.
    const int xOf[] = {10, 95, 180};
    for (int i = 0; i < 3; ++i) {
        const int x = xOf[i];
        EXPECT_EQ(entry(i).name->pos(), QPoint(x, 10)) << i;
        EXPECT_EQ(entry(i).status->pos(), QPoint(x + 21, 30)) << i;
        EXPECT_EQ(entry(i).disconnect->pos(), QPoint(x, 62)) << i;
        EXPECT_EQ(entry(i).usbLabel->pos(), QPoint(x + 5, 77)) << i;
        EXPECT_EQ(entry(i).usb->pos(), QPoint(x + 54, 77)) << i;
        EXPECT_EQ(entry(i).disconnect->text(), "Disconnect");
        EXPECT_FALSE(entry(i).usb->isEnabled());
    }
    // The contents hold the entries from their top offset of 10 down.
    EXPECT_EQ(statusView()->widget()->size(), QSize(87 * 4 + 10, 10 + 87));

    bar().OnAssignmentRemoved("alpha", 3);
    bar().OnAssignmentRemoved("alpha", 3); // reported twice: nothing more happens
    // A state reported late for a removed session must not bring its entry back; the count of 2
    // below covers this as well as the repeated removal.
    bar().OnAssignmentStateChanged("alpha", 3, CxAssignmentState::Connected);
    settle();
    ASSERT_EQ(entryCount(), 2);
    EXPECT_EQ(entry(0).name->text(), "a-very-long-name");
    EXPECT_EQ(entry(1).name->text(), "gamma");
    EXPECT_EQ(entry(0).name->pos(), QPoint(10, 10)) << "the others close up";
    EXPECT_EQ(entry(1).name->pos(), QPoint(95, 10));
    // The contents are one entry wider than the entries need: two entries give 87 * 3 + 10 = 271,
    // where three gave 87 * 4 + 10 = 358.
    EXPECT_EQ(statusView()->widget()->width(), 87 * 3 + 10);
}

TEST_F(SessionBarWindow, without_connectivity_instance_has_no_disconnect_buttons_and_keeps_the_usb_row)
{
    // The fixture's own bar was made with the key on, so it is taken away with its strip and a new
    // bar is made once the key is off. The strip pointer is cleared because the fixture still
    // holds it.
    delete &bar();
    delete strip;
    strip = nullptr;
    config().ConnectionBar.EnableConnectivityInstance = false;
    MorvikTopLineDialog plain(app.get(), &config(), nullptr, nullptr);
    plain.OnAssignmentAdded("desk", 1);
    settle();
    EXPECT_TRUE(Entries(plain).at(0).disconnect->isHidden());
    // The row keeps y = 77 although nothing shows at y = 62 above it; x is the entry's 10 plus 5.
    EXPECT_EQ(Entries(plain).at(0).usbLabel->pos(), QPoint(15, 77));
}

TEST_F(SessionBarWindow, hides_each_toolbar_button_whose_key_is_off)
{
    // Pairs a configuration key with the button it governs through member pointers, so one loop
    // can set the key on the live configuration and read the button of any bar made from it.
    struct Case
    {
        bool CxConnectionBarSettings::*key;
        QPushButton* TopLineDialog::*button;
    };
    const Case cases[] = {
        {&CxConnectionBarSettings::EnableAddNew, &TopLineDialog::pushButton_AddConnection},
        {&CxConnectionBarSettings::EnableCloseAll, &TopLineDialog::pushButton_DisconnectAll},
        {&CxConnectionBarSettings::EnableReconnectAll, &TopLineDialog::pushButton_ReconnectAll},
        {&CxConnectionBarSettings::EnableSave, &TopLineDialog::pushButton_Save},
    };
    // isHidden() is asked instead of isVisible() because the bar itself is not on screen: every
    // child would count as not visible, while isHidden() is true just for a button hidden
    // explicitly.
    EXPECT_TRUE(bar().pushButton_Save->isHidden()) << "saving is off by default";
    EXPECT_FALSE(bar().pushButton_AddConnection->isHidden());
    EXPECT_FALSE(bar().pushButton_Hide->isHidden());
    EXPECT_TRUE(bar().pushButton_Hide->text().isEmpty()) << "the icon replaces the text";
    for (const Case& c : cases) {
        for (const bool on : {false, true}) {
            // The key is set before the bar is made, and each value gets a bar of its own. Off
            // comes first, so a key is left on when the next one is tried.
            config().ConnectionBar.*c.key = on;
            MorvikTopLineDialog b(app.get(), &config(), nullptr, nullptr);
            EXPECT_EQ((b.*c.button)->isHidden(), !on) << (b.*c.button)->objectName().toStdString();
        }
    }
}

TEST_F(SessionBarWindow, a_missing_icon_file_leaves_its_button_blank)
{
    const std::string icon = InstallDirectory() + "/resources/icons/toolbar/AddNew.gif";
    // The bar from SetUp was made while the file was still there, so the file goes first and a
    // second bar is made to meet the gap.
    ASSERT_EQ(0, unlink(icon.c_str()));
    MorvikTopLineDialog b(app.get(), &config(), nullptr, nullptr);
    EXPECT_TRUE(b.pushButton_AddConnection->icon().isNull());
    EXPECT_TRUE(b.pushButton_AddConnection->text().isEmpty()) << "no placeholder text shows";
    // Another button still has its icon, so the blank one comes from its own missing file and not
    // from icons failing altogether.
    EXPECT_FALSE(b.pushButton_Hide->icon().isNull());
}

TEST_F(SessionBarWindow, scrolls_four_entries_at_a_time)
{
    for (int id = 1; id <= 3; ++id)
        bar().OnAssignmentAdded("desk" + std::to_string(id), id);
    settle();
    // The view holds four entries, so three leave nothing to scroll to on either side.
    EXPECT_FALSE(bar().pushButton_ScrollLeft->isEnabled());
    EXPECT_FALSE(bar().pushButton_ScrollRight->isEnabled());
    for (int id = 4; id <= 6; ++id)
        bar().OnAssignmentAdded("desk" + std::to_string(id), id);
    settle();
    // Six entries in a view of four give 6 - 4 + 1 = 3 positions, 0 to 2. Left is off at the first
    // and right is off at the last.
    const struct
    {
        bool left, right;
    } expected[] = {{false, true}, {true, true}, {true, false}};
    for (int position = 0; position < 3; ++position) {
        ASSERT_EQ(firstVisibleIndex(), position);
        EXPECT_EQ(bar().pushButton_ScrollLeft->isEnabled(), expected[position].left) << position;
        EXPECT_EQ(bar().pushButton_ScrollRight->isEnabled(), expected[position].right) << position;
        EXPECT_EQ(statusView()->horizontalScrollBar()->value(), 85 * position);
        // One click moves by one entry, which is 85 pixels. The click made at position 2 meets a
        // disabled button, and the loop ends there.
        QTest::mouseClick(bar().pushButton_ScrollRight, Qt::LeftButton);
    }
    // Removing entries keeps the position within those left.
    for (int id = 1; id <= 5; ++id)
        bar().OnAssignmentRemoved("desk", id);
    // The entries were added as desk1 to desk6 but are removed under the name desk, so it is the
    // id that finds them. One entry is left, and position 2 would lie past it, so the view falls
    // back to 0.
    settle();
    EXPECT_EQ(firstVisibleIndex(), 0);
    QTest::mouseClick(bar().pushButton_ScrollLeft, Qt::LeftButton);
    EXPECT_EQ(firstVisibleIndex(), 0);
}

// Positions of the bar as functions of its size (the form's 660 x 120, or
// more where the fonts at hand need it).
struct SlideCase
{
    const char* name;
    // Which edge the bar belongs to: 0 is the top, 1 the bottom, 2 the left and 3 the right.
    int location;
    // The screen point the bar is called up at. Along the top and bottom its x counts, along the
    // left and right its y.
    QPoint anchor;
    // Where the bar stands right after StartShowing, wholly off the screen; final is where it
    // comes to rest. Both take the real size, so the cases hold when fonts make the bar larger.
    QPoint (*start)(QSize bar);
    QPoint (*final)(QSize bar);
};

// The fixture is already a test class, so the parameter comes in through WithParamInterface; each
// edge then runs on a fresh bar and strip.
class SlideIn : public SessionBarWindow, public ::testing::WithParamInterface<SlideCase>
{
};

TEST_P(SlideIn, starts_beyond_its_edge_and_stops_at_it)
{
    const SlideCase& c = GetParam();
    config().ConnectionBar.Location = c.location;
    bar().m_showX = c.anchor.x();
    bar().m_showY = c.anchor.y();
    // StartShowing puts the bar at its starting point at once and leaves the movement to a timer.
    // The position must be read before the event loop runs again, or the bar may already have
    // moved.
    bar().StartShowing();
    EXPECT_EQ(bar().pos(), c.start(bar().size()));
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(bar().pos(), c.final(bar().size()));

    bar().StartHiding();
    ASSERT_TRUE(waitHidden());
}

// The bar is centred on the anchor and then kept on the screen. At 660 x 120, an anchor at x = 100
// would give 100 - 330 = -230 and becomes 0, and one at 1279 would give 949 and becomes 1280 - 660
// - 1 = 619. At the bottom the bar goes from y = 1023 + 120 = 1143 to 1024 - 120 - 1 = 903; at the
// left and right edges y is 500 - 60 = 440.
INSTANTIATE_TEST_SUITE_P(
    Edges, SlideIn,
    ::testing::Values(
        SlideCase{"top_at_the_pointer", 0, {100, 0}, [](QSize b) { return QPoint(0, -b.height()); },
                  [](QSize) { return QPoint(0, 0); }},
        SlideCase{"top_far_right", 0, {W - 1, 0}, [](QSize b) { return QPoint(W - b.width() - 1, -b.height()); },
                  [](QSize b) { return QPoint(W - b.width() - 1, 0); }},
        SlideCase{"bottom", 1, {100, H - 1}, [](QSize b) { return QPoint(0, H - 1 + b.height()); },
                  [](QSize b) { return QPoint(0, H - b.height() - 1); }},
        SlideCase{"left", 2, {0, 500}, [](QSize b) { return QPoint(-b.width(), 500 - b.height() / 2); },
                  [](QSize b) { return QPoint(0, 500 - b.height() / 2); }},
        SlideCase{"right", 3, {W - 1, 500}, [](QSize b) { return QPoint(W - 1 + b.width(), 500 - b.height() / 2); },
                  [](QSize b) { return QPoint(W - b.width() - 1, 500 - b.height() / 2); }}),
    AssignmentTest::CaseName());

TEST_F(SessionBarWindow, comes_in_centred_without_follow_mouse)
{
    config().ConnectionBar.FollowMouse = false;
    // Following this point would put the bar at x = 0, so the expected 640 - 330 = 310 shows that
    // the point is ignored.
    bar().m_showX = 5;
    bar().StartShowing();
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(bar().pos(), QPoint(W / 2 - 330, 0));
}

TEST_F(SessionBarWindow, stays_away_while_the_main_window_shows_and_leaves_when_it_comes)
{
    emit app->signalSetIsMainUiVisible(true);
    bar().StartShowing();
    // The bar is given time to come in; checked at once, a slide that had merely not begun would
    // pass as staying away.
    settle();
    EXPECT_FALSE(bar().isVisible());

    emit app->signalSetIsMainUiVisible(false);
    bar().StartShowing();
    ASSERT_TRUE(waitShown());
    const QPoint shown = bar().pos();
    bar().StartShowing(); // already visible: it stays where it is
    EXPECT_EQ(bar().pos(), shown);
    emit app->signalSetIsMainUiVisible(true);
    EXPECT_TRUE(waitHidden());

    // With the main window hidden again, the Enable key is the one thing left that can keep the
    // bar away.
    config().ConnectionBar.Enable = false;
    emit app->signalSetIsMainUiVisible(false);
    bar().StartShowing();
    settle();
    EXPECT_FALSE(bar().isVisible());
}

TEST_F(SessionBarWindow, hides_by_itself_only_once_the_pointer_is_off_it)
{
    config().ConnectionBar.AutoHideTimeout = 1;
    bar().m_showX = 640;
    bar().StartShowing();
    ASSERT_TRUE(waitShown());
    QCursor::setPos(bar().geometry().center());
    // The time-out is 1 second, so 2.5 seconds are enough for it to pass while the pointer holds
    // the bar.
    EXPECT_FALSE(waitHidden(2500)) << "the pointer rests on the bar";
    // The bar rests at the top edge, far above y = 700, so the pointer has left it.
    QCursor::setPos(640, 700);
    EXPECT_TRUE(waitHidden(5000));
}

TEST_F(SessionBarWindow, dragged_into_the_left_corner_moves_to_the_left_edge)
{
    // A time-out is needed here: with the fixture's 0 the bar would stay anyway, and the last
    // check would show nothing about the drag.
    config().ConnectionBar.AutoHideTimeout = 3;
    bar().m_showX = 640;
    bar().StartShowing();
    ASSERT_TRUE(waitShown());
    ASSERT_EQ(bar().pos(), QPoint(310, 0));
    // The press lands at x = 310 + 600 = 910, and the later points are offsets from it. The
    // offsets count, not where the pointer is on the bar.
    const QPoint grip(bar().x() + 600, 50);
    sendMouse(&bar(), QEvent::MouseButtonPress, Qt::LeftButton, grip);
    // Of the offset (-100, 40) only x counts along the top edge: 310 - 100 = 210, and y stays 0.
    sendMouse(&bar(), QEvent::MouseMove, Qt::LeftButton, grip + QPoint(-100, 40));
    EXPECT_EQ(bar().pos(), QPoint(210, 0)) << "along the edge only";
    EXPECT_EQ(config().ConnectionBar.Location, 0);
    // 310 - 500 = -190 lies past the corner, so the bar stops at 0 and changes its edge. The new
    // edge is written to the configuration, and the strip moves without a call from the test.
    sendMouse(&bar(), QEvent::MouseMove, Qt::LeftButton, grip + QPoint(-500, 0));
    EXPECT_EQ(bar().pos(), QPoint(0, 0));
    EXPECT_EQ(config().ConnectionBar.Location, 2);
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 1, H)) << "the strip follows to the left edge";
    sendMouse(&bar(), QEvent::MouseMove, Qt::LeftButton, grip + QPoint(-500, 200));
    EXPECT_EQ(bar().pos(), QPoint(0, 200)) << "now up and down";
    sendMouse(&bar(), QEvent::MouseButtonRelease, Qt::LeftButton, grip + QPoint(-500, 200));
    sendMouse(&bar(), QEvent::MouseMove, Qt::NoButton, grip);
    EXPECT_EQ(bar().pos(), QPoint(0, 200)) << "moves without a press do not drag";
    // A drag ends the bar's time-out: past its 3 s (a timer due later fires
    // after every timer due before it) the bar still rests where it was put.
    bool past = false;
    QTimer::singleShot(3001, [&] { past = true; });
    ASSERT_TRUE(UiTest::WaitFor([&] { return past; }));
    settle();
    EXPECT_TRUE(restsShown()) << "after a drag the bar stays";
    EXPECT_EQ(bar().pos(), QPoint(0, 200));
}

TEST_F(SessionBarWindow, right_click_on_a_status_button_opens_its_popup_then_slides_out)
{
    addSession("nowindow", CxAssignmentState::Connected);
    bar().StartShowing();
    ASSERT_TRUE(waitShown());
    QMenu* popup = entry(0).popup;
    std::vector<bool> enabled;
    // Must be in place before the press: the result is checked right after sendMouse, so the popup
    // opens, is read and closes within that call. Other widgets that happen to show are passed
    // over.
    UiTest::WhenShown close([&](QWidget* w) {
        if (w != popup)
            return false;
        for (QAction* item : popup->actions())
            enabled.push_back(item->isEnabled());
        popup->close();
        return true;
    });
    QPushButton* status = entry(0).status;
    sendMouse(status, QEvent::MouseButtonPress, Qt::RightButton, status->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false})) << "no window of that name";
    EXPECT_TRUE(waitHidden());
}

// ---- the edge strip ----

TEST_F(SessionBarWindow, strip_lies_along_the_configured_edge)
{
    EXPECT_EQ(strip->geometry(), QRect(0, 0, W, 1));
    // The strip is one pixel thick and as long as its edge. A location outside 0 to 3, such as 7,
    // is laid out like the right edge.
    const struct
    {
        int location;
        QRect geometry;
    } cases[] = {{1, {0, H - 1, W, 1}}, {2, {0, 0, 1, H}}, {3, {W - 1, 0, 1, H}}, {7, {W - 1, 0, 1, H}}, {0, {0, 0, W, 1}}};
    for (const auto& c : cases) {
        const QRect before = strip->geometry();
        config().ConnectionBar.Location = c.location;
        QCoreApplication::processEvents();
        EXPECT_EQ(strip->geometry(), before) << "nothing changes before UpdatePlacement";
        strip->UpdatePlacement();
        EXPECT_EQ(strip->geometry(), c.geometry) << c.location;
        EXPECT_TRUE(strip->isVisible());
    }
    config().ConnectionBar.Enable = false;
    strip->UpdatePlacement();
    EXPECT_FALSE(strip->isVisible());
    // The strip is hidden by now, so the event is sent to it directly; even then it must not start
    // the show delay.
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(strip, &focus);
    EXPECT_FALSE(callUpPending());
}

TEST_F(SessionBarWindow, pointer_resting_on_the_edge_calls_the_bar_up_there)
{
    config().ConnectionBar.AutoHideTimeout = 3;
    // The pointer starts away from the edges, so the next move really enters the strip.
    QCursor::setPos(640, 500);
    settle();
    QCursor::setPos(1000, 0); // onto the strip, then away before the delay
    ASSERT_TRUE(UiTest::WaitFor([&] { return callUpPending(); }, 5000));
    QCursor::setPos(1000, 300);
    // Leaving the strip must stop the timer itself. The second of waiting below then shows that no
    // call-up was left behind.
    ASSERT_TRUE(UiTest::WaitFor([&] { return !callUpPending(); }, 5000));
    EXPECT_FALSE(waitShown(1000));

    QCursor::setPos(100, 0);
    ASSERT_TRUE(waitShown());
    // The bar comes in for x = 100, which is kept on the screen at 0. Had the abandoned visit at x
    // = 1000 still counted, a 660 wide bar would stand at 619.
    EXPECT_EQ(bar().pos(), QPoint(0, 0));
    QCursor::setPos(640, 500); // off the bar: it goes by itself
    // Allows the 3 second time-out and then up to 10 seconds for the slide.
    EXPECT_TRUE(waitHidden(3000 + 10000));
}

} // namespace
