// The UI director's Setup Mode keys (M, N, H, G, the digits and the colon),
// cycling the session windows through the picker, and storing every window's
// position in RecentWindowPositions, with real session windows and sessions
// connected to the loopback test sender. The C key, which follows the X
// server's keyboard focus, is tested on a display of its own
// (DirectorFocusTest.cpp).
#include "SetupKeysFixture.h"

#include "VrxMainUI.h"

#include "DisplayView.h"
#include "DisplayViewMenubar.h"
#include "ViewFixture.h"
#include "WindowThumbWidget.h"
#include "DisplayViewWindow.h"
#include "Globals.h"
#include "IReceiverSession.h"
#include "QProperty.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "WindowPlacement.h"
#include "WindowSelectWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace DirectorTest {
namespace {

using Receiver::DisplayViewWindow;
using Receiver::IReceiverSession;
using Receiver::UIDirector;

// Whether picker is gone, once what was deleted later is deleted (the test
// emits outside any event loop, where deferred deletions wait).
bool gone(const QPointer<Receiver::WindowSelectWidget>& picker)
{
    // A null receiver flushes the deferred deletions of all objects of this thread. Callers poll
    // this function through pumpUntil, so a deletion requested between two polls is caught by the
    // next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return picker.isNull();
}

// The window picker the director made, while it exists (one at a time here).
Receiver::WindowSelectWidget* openPicker()
{
    // Flushed first, so that a picker already closed and only waiting for its deletion is not
    // taken for an open one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* picker = qobject_cast<Receiver::WindowSelectWidget*>(widget))
            return picker;
    return nullptr;
}

// Reads the state flag, not the visibility, so it also answers for a window that was never shown.
bool isMinimized(const QWidget* window)
{
    return window->windowState().testFlag(Qt::WindowMinimized);
}

// The starting point of the key tests: a window brought forward is recognised by having lost this
// flag.
void minimizeAll(const std::vector<DisplayViewWindow*>& windows)
{
    for (DisplayViewWindow* window : windows)
        window->setWindowState(Qt::WindowMinimized);
}

// The range runs past the digits: 0x30 to 0x39 are '0' to '9', 0x3A is the colon, and the rest
// reaches up to 'B'. The loop tries every one-byte value, so both edges are covered.
TEST_F(SetupKeys, number_keys_are_0x30_to_0x42)
{
    for (int key = 0; key < 0x100; ++key)
        EXPECT_EQ(key >= 0x30 && key <= 0x42, UIDirector::isNumericKey(key)) << std::hex << key;
    EXPECT_FALSE(UIDirector::isNumericKey(-1));
}

TEST_F(SetupKeys, digits_bring_the_window_of_a_connected_session_forward)
{
    UIDirector& director = make(2);
    // A digit picks a session by its number, while the test picks windows by index. The two agree
    // only when the first session has number 0.
    if (!numberedFromZero())
        GTEST_SKIP() << "sessions not numbered from 0 in this run";
    connect(0);
    connect(1);
    minimizeAll(windows);
    // The session number is the key minus 0x31, so '2' (0x32) means session 1, which is windows[1]
    // here.
    director.slotQuasiKey('2');
    EXPECT_FALSE(isMinimized(windows[1]));
    EXPECT_TRUE(isMinimized(windows[0]));
    director.slotQuasiKey('1');
    EXPECT_FALSE(isMinimized(windows[0]));

    minimizeAll(windows);
    // '0' counts as a numeric key but works out as session -1, so it must be ignored like a number
    // beyond the last session.
    for (int key : {'3', '0', '9'})
        director.slotQuasiKey(key);
    EXPECT_TRUE(isMinimized(windows[0]) && isMinimized(windows[1])) << "no session 2, no key for it, none 8";
    sessions[1]->disconnect(DisconnectByReceiver);
    ASSERT_TRUE(pumpUntil([&] { return !sessions[1]->isConnected(); }));
    // Minimised again, so that the check does not depend on what the disconnect did to the window.
    windows[1]->setWindowState(Qt::WindowMinimized);
    director.slotQuasiKey('2');
    EXPECT_TRUE(isMinimized(windows[1])) << "session 1 is not connected";
}

TEST_F(SetupKeys, the_colon_brings_session_9_forward_and_the_keys_after_it_nothing)
{
    // Ten sessions, so that number 9 exists: the colon gives 0x3A - 0x31 = 9.
    UIDirector& director = make(10);
    if (!numberedFromZero())
        GTEST_SKIP() << "sessions not numbered from 0 in this run";
    connect(9);
    // These keys work out as sessions 10 to 17, which do not exist. The window is minimised anew
    // in each round, so a failure belongs to the key it names. The colon comes last and proves
    // that the window could have come forward.
    for (int key = 0x3B; key <= 0x42; ++key) {
        windows[9]->setWindowState(Qt::WindowMinimized);
        director.slotQuasiKey(key);
        EXPECT_TRUE(isMinimized(windows[9])) << std::hex << key;
    }
    director.slotQuasiKey(0x3A);
    EXPECT_FALSE(isMinimized(windows[9]));
}

TEST_F(SetupKeys, n_minimises_the_focused_window_and_m_shows_the_panel_when_allowed)
{
    UIDirector& director = make(2);
    connect(0);
    connect(1);
    // Connecting may have activated a window, and the first N needs a state in which none is
    // active.
    QApplication::setActiveWindow(nullptr);
    director.slotQuasiKey('n');
    EXPECT_FALSE(isMinimized(windows[0]) || isMinimized(windows[1])) << "no window has the focus";
    focus(0);
    director.slotQuasiKey('N');
    EXPECT_TRUE(isMinimized(windows[0]));
    EXPECT_FALSE(isMinimized(windows[1]));

    QWidget* panel = director.controlPanel();
    // The flag is shared by the whole process, so its value is put back at the end. The checks in
    // between are EXPECTs, which carry on after a failure and so still reach that line.
    const bool guiEnabled = Receiver::Globals::isGuiEnabled;
    panel->hide();
    Receiver::Globals::isGuiEnabled = false;
    director.slotQuasiKey('m');
    EXPECT_FALSE(panel->isVisible());
    Receiver::Globals::isGuiEnabled = true;
    director.slotQuasiKey('M');
    EXPECT_TRUE(panel->isVisible());
    Receiver::Globals::isGuiEnabled = guiEnabled;
}

TEST_F(SetupKeys, h_toggles_every_toolbar_and_then_the_panel_leaves_them_alone)
{
    UIDirector& director = make(2);
    // Asks whether the toolbar would show if its window did, so the windows themselves need not be
    // on the screen.
    const auto shown = [&](int i) { return ViewTest::toolbarOf(*windows[i])->isVisibleTo(windows[i]); };
    director.slotQuasiKey('h');
    EXPECT_TRUE(shown(0) && shown(1));
    director.slotQuasiKey('H');
    EXPECT_FALSE(shown(0) || shown(1));
    // Twice H is no H: Setup Mode from the control panel shows the toolbars.
    director.enableQuasiMode(true);
    EXPECT_TRUE(shown(0) && shown(1));
    director.enableQuasiMode(false);
    EXPECT_FALSE(shown(0) || shown(1));
    // After one H it leaves them alone.
    director.slotQuasiKey('h');
    // Hides the toolbars that this H has just shown, without a second H. If Setup Mode still acted
    // on them, they would reappear below.
    director.showMenubars(false);
    director.enableQuasiMode(true);
    EXPECT_FALSE(shown(0) || shown(1));
    director.enableQuasiMode(false);
}

TEST_F(SetupKeys, g_toggles_game_mode_of_the_focused_view_which_the_sender_lacks)
{
    UIDirector& director = make(1);
    set("Hotkeys.IsGameModeEnabled", "1");
    director.slotQuasiKey('g');
    EXPECT_FALSE(m_log.contains("game mode not supported")) << "no window has the focus";
    // No session is connected in this test, so it shows the window itself before giving it the
    // focus.
    windows[0]->show();
    focus(0);
    director.slotQuasiKey('G');
    EXPECT_TRUE(m_log.contains("DisplayView::toggleGameMode: game mode not supported on sender"));
}

// Tab released in a session window.
void tab(DisplayViewWindow* window)
{
    // Only the release is sent, with no press before it. sendEvent is synchronous, so the window
    // has handled the key when tab returns.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
}

TEST_F(SetupKeys, tab_opens_the_picker_only_after_setup_mode_came_from_a_view)
{
    UIDirector& director = make(2);
    connect(0);
    connect(1);
    director.enableQuasiMode(true);
    tab(windows[0]);
    EXPECT_EQ(nullptr, openPicker()) << "Setup Mode from the panel only";
    director.enableQuasiMode(false);

    director.slotQuasiMode(true); // as a view reports it
    tab(windows[0]);
    QPointer<Receiver::WindowSelectWidget> picker(openPicker());
    ASSERT_NE(nullptr, picker.data());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(2, picker->findChildren<Receiver::WindowThumbWidget*>().size());
    EXPECT_FALSE(controlPanel().commandModePB->isChecked()) << "the picker leaves Setup Mode";

    // With both windows minimised, the choice below can be seen by which one comes back.
    minimizeAll(windows);
    emit picker->signalWindowSelected(windows[1]->getDisplayView());
    EXPECT_FALSE(isMinimized(windows[1]));
    EXPECT_TRUE(isMinimized(windows[0]));
    EXPECT_TRUE(pumpUntil([&] { return gone(picker); })) << "gone after its signal";

    // Nothing chosen: a warning, and nothing else.
    director.slotQuasiMode(true);
    // The first picker ended Setup Mode, hence the new slotQuasiMode call before this Tab. Window
    // 0 is still minimised from the first round, which lets the check below show that an empty
    // choice raises nothing.
    tab(windows[1]);
    picker = openPicker();
    ASSERT_NE(nullptr, picker.data());
    emit picker->signalWindowSelected(nullptr);
    EXPECT_TRUE(m_log.contains("WARN  - UIDirector::slotSelectWindow: no DisplayView specified"));
    EXPECT_TRUE(isMinimized(windows[0]));
    EXPECT_TRUE(pumpUntil([&] { return gone(picker); }));
}

TEST_F(SetupKeys, one_window_opens_no_picker_and_a_session_leaving_closes_an_open_one)
{
    UIDirector& director = make(3);
    director.slotQuasiMode(true);
    // Called directly instead of through a Tab, and with no session connected: the picker counts
    // session windows, not connections.
    director.slotCycleSessionWindows();
    QPointer<Receiver::WindowSelectWidget> picker(openPicker());
    ASSERT_NE(nullptr, picker.data());
    IReceiverSession* leaving = sessions[2];
    director.deactivateSession(*leaving);
    delete leaving;
    // Checked without flushing deferred deletions: the picker must be destroyed by the time the
    // session is, not at some later turn of the event loop.
    EXPECT_TRUE(picker.isNull()) << "its thumbnails showed the session's view";

    director.deactivateSession(*sessions[1]);
    delete sessions[1];
    // Off and on again, so that Setup Mode is freshly entered from a view whatever state the
    // closed picker left.
    director.slotQuasiMode(false);
    director.slotQuasiMode(true);
    director.slotCycleSessionWindows();
    EXPECT_EQ(nullptr, openPicker()) << "one session window left";
}

TEST_F(SetupKeys, more_than_nine_windows_never_open_the_picker)
{
    UIDirector& director = make(10);
    director.slotQuasiMode(true);
    director.slotCycleSessionWindows();
    QPointer<Receiver::WindowSelectWidget> picker(openPicker());
    // openPicker flushes deferred deletions, so the picker may be gone already. If it still
    // exists, it must not be on the screen.
    if (picker) {
        EXPECT_FALSE(picker->isVisible());
    }
    EXPECT_TRUE(pumpUntil([&] { return gone(picker); }));
    EXPECT_TRUE(m_log.contains("WARN  - WindowSelectWidget::selectThumbLayout: can't handle more than 9 windows"));
    EXPECT_TRUE(m_log.contains("WARN  - UIDirector::slotSelectWindow: no DisplayView specified"));
}

TEST_F(SetupKeys, window_positions_are_stored_by_session_number)
{
    UIDirector& director = make(3);
    // A session's pair starts at twice its number. Numbers at or above the bound have no place in
    // the stored list, so the checks below could not hold.
    if (sessions[2]->getId() >= Receiver::WindowPlacement::maxRecentSessions)
        GTEST_SKIP() << "session numbers beyond the stored ones in this run";
    // Session 1 goes: its pair stays as stored before, or 0 0 when there is none.
    const std::size_t second = 2 * static_cast<std::size_t>(sessions[1]->getId());
    // The pair's index was worked out above because the session's number cannot be read once it is
    // deleted.
    director.deactivateSession(*sessions[1]);
    delete sessions[1];
    auto* table = ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
    const auto position = [&](int i, const char* templ, int value) {
        table->setProperty(table->buildPerSessionPropertyName(templ, sessions[i]->getId()), std::to_string(value));
    };
    ZyrUtilities::QProperty& recent = setting("RecentWindowPositions");
    const auto stored = [&] {
        // Two rounds, since the second delivers what the handlers run in the first have posted.
        deliverPosted(); // the windows' position handlers tell the director
        deliverPosted();
        return recent.slotGetValue();
    };
    // Only one pair is stored, so the list must grow to reach session 2. Session 1 has no earlier
    // pair, which gives the zeros in the middle.
    std::string text = "10 10";
    recent.slotSetValue(text);
    deliverPosted();
    position(0, Receiver::Keys::SessionWindowX, 100);
    position(0, Receiver::Keys::SessionWindowY, 50);
    position(2, Receiver::Keys::SessionWindowX, 300);
    position(2, Receiver::Keys::SessionWindowY, 80);
    const std::string saved = stored();
    if (numberedFromZero()) {
        EXPECT_EQ("100 50 0 0 300 80", saved);
    }
    std::vector<int> numbers = recent.slotGetValueAsIntVector();
    const std::size_t first = 2 * static_cast<std::size_t>(sessions[0]->getId());
    const std::size_t third = 2 * static_cast<std::size_t>(sessions[2]->getId());
    // The list ends with the pair of the highest live session: for numbers 0 to 2 that is 4 + 2 =
    // 6 entries. An ASSERT, because the lines below index into the list.
    ASSERT_EQ(third + 2, numbers.size());
    EXPECT_EQ(100, numbers[first]);
    EXPECT_EQ(50, numbers[first + 1]);
    EXPECT_EQ(300, numbers[third]);
    EXPECT_EQ(80, numbers[third + 1]);

    text = "1 2 3 4 5 6";
    recent.slotSetValue(text);
    deliverPosted();
    // No window has moved since the list was replaced, so the save is called directly.
    director.slotSaveDisplayViewWindowPositions();
    if (numberedFromZero()) {
        EXPECT_EQ("100 50 3 4 300 80", recent.slotGetValue()) << "session 1 keeps its pair";
    }

    // A list stored before there was a bound, grown by many sessions, is cut.
    std::vector<int> grown(1000, 7);
    // 1000 numbers make 500 pairs. After the save only the pairs below the bound remain: live
    // sessions have theirs overwritten, while the departed session 1 keeps its sevens.
    recent.slotSetValueAsIntVector(grown);
    deliverPosted();
    director.slotSaveDisplayViewWindowPositions();
    numbers = recent.slotGetValueAsIntVector();
    ASSERT_EQ(2u * Receiver::WindowPlacement::maxRecentSessions, numbers.size());
    EXPECT_EQ(100, numbers[first]);
    EXPECT_EQ(7, numbers[second]);
}

} // namespace
} // namespace DirectorTest
