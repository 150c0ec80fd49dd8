// What the session bar does to sessions: each entry following its session's
// state, the USB hand-over with its question, reconnecting, a new
// connection, and the window operations on receiver windows under openbox.

#include "SessionBarTestSupport.h"

#include "CutTexts.h"
#include "CxAssignmentQueue.h"
#include "CxPasswordHelper.h"
#include "DisconnectDialog.h"
#include "GlobalServices.h"
#include "X11Helper.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

using namespace SessionBarTest;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace {

const char* const kUsbQuestion = "USB devices will be remapped to the selected session.\n\nBe sure that all USB "
                                 "devices have finished sync'ing before performing this operation or data "
                                 "corruption may occur.";

class SessionBarStates : public SessionBarFixture
{
protected:
    void SetUp() override
    {
        SessionBarFixture::SetUp();
        if (IsSkipped())
            return;
        config().ConnectionBar.AutoHideTimeout = 0;
        startBar();
    }
    QColor statusColour(int i) { return ColourOf(entry(i).status->icon()); }
    QColor usbColour(int i)
    {
        const QPixmap icon = entry(i).usbLabel->pixmap(Qt::ReturnByValue);
        return ColourOf(&icon);
    }
    // Answers the USB question with the button named answer; the question's text.
    std::string answerUsbQuestion(const QString& answer, QRadioButton* click)
    {
        std::string text;
        UiTest::WhenShown reply([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return false;
            text = box->text().toStdString();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == answer)
                    b->click();
            return true;
        });
        QTest::mouseClick(click, Qt::LeftButton);
        settle();
        return text;
    }
};

struct StateCase
{
    const char* name;
    CxAssignmentState state;
    int protocol;
    const char* icon; // file of the status icon; "" none
    const char* buttonText;
    bool buttonEnabled;
    bool usbEnabled;
    bool callsUp; // with AutoHideTimeout 0 and ShowOnDisconnect on
};

class EntryStates : public SessionBarStates, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(EntryStates, show_the_state_in_icon_button_and_usb_controls)
{
    const StateCase& c = GetParam();
    const int id = addSession("desk", CxAssignmentState::Connected, c.protocol, "", {"Tralvic.Usb.IsEnabled=On"});
    ASSERT_EQ(bar().EntryCount(), 1);
    bar().OnAssignmentStateChanged("desk", id, c.state);
    settle();
    EXPECT_EQ(statusColour(0), *c.icon ? IconColour(c.icon) : QColor()) << "status icon";
    EXPECT_EQ(entry(0).disconnect->text().toStdString(), c.buttonText);
    EXPECT_EQ(entry(0).disconnect->isEnabled(), c.buttonEnabled);
    EXPECT_EQ(entry(0).usb->isEnabled(), c.usbEnabled);
    EXPECT_EQ(usbColour(0), IconColour(c.usbEnabled ? "USB_Enabled.gif" : "USB_Disabled.gif"));
    EXPECT_EQ(waitShown(c.callsUp ? 10000 : 500), c.callsUp);
}

INSTANTIATE_TEST_SUITE_P(
    States, EntryStates,
    ::testing::Values(
        StateCase{"pending", CxAssignmentState::Pending, 3, "Connecting.gif", "Disconnect", false, false, false},
        StateCase{"connected_receiver", CxAssignmentState::Connected, 3, "Connected.gif", "Disconnect", true, true,
                  false},
        StateCase{"connected_rdp", CxAssignmentState::Connected, 1, "Connected.gif", "Disconnect", true, true, false},
        StateCase{"connected_console_keeps_its_pending_icon", CxAssignmentState::Connected, 4, "Connecting.gif",
                  "Disconnect", true, true, false},
        StateCase{"disconnected", CxAssignmentState::Disconnected, 3, "Disconnected.gif", "Reconnect", true, false,
                  true},
        StateCase{"unavailable", CxAssignmentState::Unavailable, 2, "Disconnected.gif", "Reconnect", true, false,
                  true},
        StateCase{"failed", CxAssignmentState::Failed, 3, "Disconnected.gif", "Reconnect", true, false, true},
        StateCase{"retry_credentials_changes_nothing", CxAssignmentState::RetryCredentials, 3, "Connected.gif",
                  "Disconnect", true, true, false}),
    AssignmentTest::CaseName());

// Four entries fill the view: each shows its name, its status button, its
// Disconnect or Reconnect button and its USB row whole. (A name of more than
// 10 characters is cut at the label's 75 pixels by design.)
TEST_F(SessionBarStates, show_four_entries_whole_with_the_fonts_at_hand)
{
    const std::pair<const char*, CxAssignmentState> sessions[] = {{"desk-one", CxAssignmentState::Connected},
                                                                  {"desk-two", CxAssignmentState::Disconnected},
                                                                  {"workplace3", CxAssignmentState::Pending},
                                                                  {"desk-four", CxAssignmentState::Connected}};
    for (const auto& [name, state] : sessions) {
        const int id = addSession(name, CxAssignmentState::Connected, 3, "", {"Tralvic.Usb.IsEnabled=On"});
        bar().OnAssignmentStateChanged(name, id, state);
    }
    settle();
    ASSERT_EQ(bar().EntryCount(), 4);
    bar().m_showX = 640;
    bar().StartShowing();
    ASSERT_TRUE(waitShown());
    EXPECT_TRUE(TestSupport::showsWholeTexts(&bar()));
    EXPECT_EQ(bar().width(), 660);
    EXPECT_GE(bar().height(), 120);
}

TEST_F(SessionBarStates, disconnect_instance_off_keeps_buttons_disabled_while_the_text_switches)
{
    config().ConnectionBar.EnableDisconnectInstance = false;
    const int id = addSession("desk", CxAssignmentState::Connected);
    EXPECT_FALSE(entry(0).disconnect->isEnabled());
    (*queue)->SetAssignmentDisconnected(id);
    settle();
    EXPECT_FALSE(entry(0).disconnect->isEnabled());
    EXPECT_EQ(entry(0).disconnect->text(), "Reconnect");
}

TEST_F(SessionBarStates, connecting_gives_the_name_its_tooltip_and_a_failure_notice_keeps_the_text)
{
    const int id = addSession("desk", CxAssignmentState::Connecting, 3, "Lab", {}, "alice");
    EXPECT_EQ(entry(0).name->toolTip().toStdString(), "alice<br>Lab<br>Lab (192.0.2.10)");
    (*queue)->SetAssignmentConnected(id);
    (*queue)->SetAssignmentFailed(id); // the queue sends a failure notice alone
    settle();
    EXPECT_FALSE(entry(0).disconnect->isEnabled());
    EXPECT_EQ(entry(0).disconnect->text(), "Disconnect");
    EXPECT_EQ(statusColour(0), IconColour("Disconnected.gif"));
}

TEST_F(SessionBarStates, usb_goes_to_another_session_only_after_continue)
{
    const int first = addSession("one", CxAssignmentState::Connected, 3, "", {"Tralvic.Usb.IsEnabled=On"});
    const int second = addSession("two", CxAssignmentState::Connected, 3, "", {"Tralvic.Usb.IsEnabled=On"});
    QRadioButton* one = entry(0).usb;
    QRadioButton* two = entry(1).usb;
    ASSERT_TRUE(two->isEnabled());
    ASSERT_EQ(checkedUsb(), nullptr);

    EXPECT_EQ(answerUsbQuestion("Continue", two), kUsbQuestion);
    EXPECT_EQ(checkedUsb(), two);
    EXPECT_TRUE(two->isChecked());
    EXPECT_TRUE((*queue)->HasUsbActiveSession(second)) << "the receiver is asked to hand USB over";
    EXPECT_FALSE((*queue)->HasUsbActiveSession(first));

    EXPECT_EQ(answerUsbQuestion("Cancel", one), kUsbQuestion);
    EXPECT_TRUE(two->isChecked()) << "the selection returns to the owner";
    EXPECT_FALSE(one->isChecked());
    EXPECT_EQ(checkedUsb(), two);

    // The owner's own button asks nothing.
    EXPECT_EQ(answerUsbQuestion("Continue", two), "");
}

TEST_F(SessionBarStates, reconnect_all_posts_the_first_and_queues_the_rest_in_entry_order)
{
    CxPasswordHelper::GetInstance()->SetPassword("alice", "pw");
    bar().pushButton_ReconnectAll->click();
    settle();
    EXPECT_TRUE(posted.lines.empty());
    EXPECT_FALSE(CxPasswordHelper::GetInstance()->IsPasswordForUserInStore("alice")) << "forgotten all the same";

    addSession("a", CxAssignmentState::Disconnected, 3, "RoleA", {}, "ann");
    addSession("b", CxAssignmentState::Connected, 3, "RoleB", {}, "bob");
    addSession("c", CxAssignmentState::Disconnected, 3, "RoleC", {}, "cid");
    addSession("d", CxAssignmentState::Failed, 3, "RoleD", {}, "dan");
    addSession("e", CxAssignmentState::Disconnected, 3, "RoleE", {}, "eve");
    bar().pushButton_ReconnectAll->click();
    settle();
    EXPECT_EQ(posted.lines, (std::vector<std::string>{"reconnect ann RoleA"}));
    std::vector<std::string> pending;
    while (_g_IsPendingReconnect()) {
        std::string user, role;
        _g_GetPendingReconnect(user, role);
        pending.push_back(user + " " + role);
    }
    EXPECT_EQ(pending, (std::vector<std::string>{"cid RoleC", "eve RoleE"}));
}

TEST_F(SessionBarStates, reconnect_button_and_add_new_ask_the_application)
{
    addSession("desk", CxAssignmentState::Disconnected, 3, "Lab", {}, "ann");
    entry(0).disconnect->click();
    bar().pushButton_AddConnection->click();
    settle();
    EXPECT_EQ(posted.lines, (std::vector<std::string>{"reconnect ann Lab", "new connection"}));
}

TEST_F(SessionBarStates, an_entry_that_ends_while_its_widget_waits_for_the_user_goes_once_that_is_over)
{
    // The Disconnect button's choice and the USB button's question run event
    // loops of their own, in which the session may end. (The status button's
    // popup closes when its session ends: SessionWindows below.)
    for (const bool disconnect : {true, false}) {
        const char* name = disconnect ? "disconnect" : "usb";
        addSession("stays", CxAssignmentState::Connected, 3, "", {"Tralvic.Usb.IsEnabled=On"});
        const int id = addSession("leaves", CxAssignmentState::Connected, 3, "", {"Tralvic.Usb.IsEnabled=On"});
        const int i = bar().EntryCount() - 1;
        ASSERT_EQ(entry(i).name->text(), "leaves") << id;
        QPointer<QWidget> widget = disconnect ? static_cast<QWidget*>(entry(i).disconnect) : entry(i).usb;
        QPointer<QWidget> status = entry(i).status;
        const int before = bar().EntryCount();
        bool removalPosted = false, keptMeanwhile = false, hiddenMeanwhile = false;
        int turnsSinceRemoval = 0;
        UiTest::WhenShown answer([&](QWidget* w) {
            const bool itsWindow =
                disconnect ? qobject_cast<DisconnectDialog*>(w) != nullptr : qobject_cast<QMessageBox*>(w) != nullptr;
            if (!itsWindow)
                return false;
            if (!removalPosted) {
                bar().OnAssignmentRemoved("leaves", id); // handled by the window's own loop
                removalPosted = true;
                return false;
            }
            if (bar().EntryCount() == before || ++turnsSinceRemoval < 5)
                return false; // a few more turns of that loop
            keptMeanwhile = widget && status;
            hiddenMeanwhile = keptMeanwhile && widget->isHidden() && status->isHidden();
            if (disconnect)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click();
            return true;
        });
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
        EXPECT_TRUE(answer.done()) << name;
        EXPECT_TRUE(keptMeanwhile) << name << ": deleted while still in use";
        EXPECT_TRUE(hiddenMeanwhile) << name;
        EXPECT_EQ(bar().EntryCount(), before - 1) << name;
        EXPECT_TRUE(!widget && !status) << name << ": gone once no longer in use";
    }
}

// ---- window operations, with openbox managing the windows ----

class SessionWindows : public SessionBarStates
{
protected:
    void SetUp() override
    {
        SessionBarStates::SetUp();
        if (IsSkipped())
            return;
        if (!EnsureWindowManager())
            GTEST_SKIP() << "openbox did not start";
    }
};

TEST_F(SessionWindows, popup_items_follow_the_receiver_window)
{
    addSession("Desk One", CxAssignmentState::Connected); // the receiver titles it with the friendly name
    EXPECT_EQ(popupItems(0), (std::vector<bool>{false, false, false, false})) << "no window yet";
    SessionWindow window("Desk One", 100, 100, 300, 200);
    ASSERT_TRUE(UiTest::WaitFor([&] { return window.isViewable(); }));
    EXPECT_EQ(popupItems(0), (std::vector<bool>{true, true, true, true}));
    window.iconify();
    ASSERT_TRUE(UiTest::WaitFor([&] { return window.isIconic(); }));
    EXPECT_EQ(popupItems(0), (std::vector<bool>{true, false, false, true}));
    SessionWindow lookalike("Desk One ", 100, 100, 300, 200);
    config().ConnectionBar.EnableContextMenu = false;
    addSession("Desk Two", CxAssignmentState::Connected);
    EXPECT_FALSE(entry(1).popup->isEnabled());
    EXPECT_TRUE(entry(0).popup->isEnabled());
}

TEST_F(SessionWindows, switch_to_minimize_and_minimize_all_act_on_the_named_windows)
{
    addSession("Desk One", CxAssignmentState::Connected);
    addSession("", CxAssignmentState::Connected, 3, "Trading"); // titled by its role
    addSession("gone", CxAssignmentState::Disconnected);
    SessionWindow one("Desk One", 50, 50, 300, 200);
    SessionWindow trading("Trading", 80, 80, 300, 200);
    ASSERT_TRUE(UiTest::WaitFor([&] { return one.isViewable() && trading.isViewable(); }));
    ASSERT_TRUE(UiTest::WaitFor([&] { return trading.isTopMost(); }));

    entry(0).status->click(); // a click on the status button switches to it
    EXPECT_TRUE(UiTest::WaitFor([&] { return one.isTopMost(); }));
    choose(1, 0); // Switch To
    EXPECT_TRUE(UiTest::WaitFor([&] { return trading.isTopMost(); }));
    choose(0, 2); // Minimize
    EXPECT_TRUE(UiTest::WaitFor([&] { return one.isIconic(); }));
    EXPECT_FALSE(trading.isIconic());
    choose(1, 3); // Minimize All, the disconnected entry passed over
    EXPECT_TRUE(UiTest::WaitFor([&] { return trading.isIconic(); }));

    // Switch To restacks an iconified window and leaves it iconified: a
    // window minimised after it on the same connection shows when the window
    // manager has seen both.
    SessionWindow marker("Marker", 110, 110, 300, 200);
    ASSERT_TRUE(UiTest::WaitFor([&] { return marker.isViewable(); }));
    choose(0, 0);
    X11Helper::MinimizeWindowByName("Marker");
    ASSERT_TRUE(UiTest::WaitFor([&] { return marker.isIconic(); }));
    EXPECT_TRUE(one.isIconic());
}

// The status popup acts on the session it was opened for: an open popup
// whose session ends closes; an earlier entry that ends moves the entries, not
// the popup's session; once its own session has ended it acts on nothing.
TEST_F(SessionWindows, the_popup_acts_on_its_own_session_or_on_none)
{
    const char* const names[] = {"Desk One", "Desk Two", "Desk Three", "Desk Four", "Desk Five"};
    std::vector<int> ids;
    std::vector<std::unique_ptr<SessionWindow>> windows;
    for (int i = 0; i < 5; ++i) {
        ids.push_back(addSession(names[i], CxAssignmentState::Connected));
        windows.push_back(std::make_unique<SessionWindow>(names[i], 40 + 30 * i, 40 + 30 * i, 300, 200));
    }
    ASSERT_TRUE(UiTest::WaitFor([&] {
        return std::all_of(windows.begin(), windows.end(), [](const auto& w) { return w->isViewable(); });
    }));

    // Desk Five's popup is open when Desk Five ends: it closes, and its
    // widgets go once it is no longer in use.
    QPointer<QWidget> popup = entry(4).popup;
    QPointer<QWidget> status = entry(4).status;
    bool removalPosted = false;
    int turnsOpenAfterRemoval = 0;
    UiTest::WhenShown answer([&](QWidget* w) {
        if (w != popup)
            return false;
        if (!removalPosted) {
            bar().OnAssignmentRemoved(names[4], ids[4]); // handled by the popup's own loop
            removalPosted = true;
            return false;
        }
        if (bar().EntryCount() == 5 || ++turnsOpenAfterRemoval < 5)
            return false;
        w->close(); // still open: the bar did not close it
        return true;
    });
    // The popup opens on a visible status button; the bar is called up again
    // should the new windows have sent it away.
    ASSERT_TRUE(UiTest::WaitFor([&] {
        if (!bar().isVisible() && !sliding())
            bar().StartShowing();
        return restsShown();
    }));
    const QPoint at = status->mapToGlobal(QPoint(5, 5));
    QMouseEvent press(QEvent::MouseButtonPress, status->mapFromGlobal(at), at, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(status, &press); // the bar opens the popup; returns when it closes
    settle();
    EXPECT_TRUE(removalPosted);
    EXPECT_EQ(turnsOpenAfterRemoval, 0) << "the popup of an ended session stayed open";
    EXPECT_EQ(bar().EntryCount(), 4);
    EXPECT_TRUE(!popup && !status) << "gone once no longer in use";

    const auto minimize = [](QMenu* menu) { menu->actions()[Minimize]->trigger(); };
    // Desk Two's popup opens, then Desk One ends: Minimize is Desk Two's.
    QMenu* two = entry(1).popup;
    emit two->aboutToShow();
    bar().OnAssignmentRemoved(names[0], ids[0]);
    settle();
    minimize(two);
    EXPECT_TRUE(UiTest::WaitFor([&] { return windows[1]->isIconic(); }));

    // Desk Three's popup opens, then Desk Three ends: its Minimize does
    // nothing (Desk Four now has its place). Desk One's window minimised
    // after it on the same connection shows when the window manager has seen
    // both.
    QPointer<QMenu> three = entry(1).popup;
    emit three->aboutToShow();
    RemovedAssignmentNotifyEvent removed(names[2], ids[2]);
    QApplication::sendEvent(&bar(), &removed); // the popup is still there
    ASSERT_TRUE(three);
    minimize(three);
    X11Helper::MinimizeWindowByName(names[0]);
    ASSERT_TRUE(UiTest::WaitFor([&] { return windows[0]->isIconic(); }));
    EXPECT_FALSE(windows[3]->isIconic());
}

TEST_F(SessionWindows, move_lets_the_window_follow_the_pointer_with_the_highlight_requested)
{
    const int id = addSession("Desk One", CxAssignmentState::Connected);
    const int lumo = (*queue)->GetAssignment(id).m_LumoSessionId;
    SessionWindow window("Desk One", 100, 100, 300, 200);
    ASSERT_TRUE(UiTest::WaitFor([&] { return window.isViewable(); }));
    int x0 = 0, y0 = 0;
    window.position(&x0, &y0);

    // The user moves the pointer while the bar's loop holds the GUI thread, once
    // the move has begun (the highlight is asked for), however long that takes.
    std::atomic<bool> sawHighlight{false};
    std::thread user([&] {
        for (int waited = 0; waited < 10000 && !sawHighlight; waited += 5) {
            std::string name, value;
            (*queue)->GetWindowMoveRequest(id, name, value);
            sawHighlight = value == "1";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Display* d = XOpenDisplay(nullptr);
        for (int step = 1; step <= 20; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 400 + step * 10, 300 + step * 5);
            XSync(d, False);
        }
        XCloseDisplay(d);
    });
    choose(0, 1); // Move: returns after the pointer rested for about 1.5 s
    user.join();
    EXPECT_TRUE(sawHighlight);
    std::string name, value;
    (*queue)->GetWindowMoveRequest(id, name, value);
    EXPECT_EQ(name, "Tralvic.Session." + std::to_string(lumo) + ".RemoteDisplayWindow.IsHighlightColorEnabled");
    EXPECT_EQ(value, "0") << "the highlight is dropped at the end";
    int x = 0, y = 0;
    ASSERT_TRUE(UiTest::WaitFor([&] {
        window.position(&x, &y);
        return x != x0;
    }));
    EXPECT_NEAR(x, 600, 40);
    EXPECT_NEAR(y, 400, 40);
}

// A pointer that never rests, and no press: the move still ends once its
// limit has passed, and gives the GUI thread back.
TEST_F(SessionWindows, a_move_whose_pointer_never_rests_ends_at_its_limit)
{
    addSession("Desk One", CxAssignmentState::Connected);
    SessionWindow window("Desk One", 100, 100, 300, 200);
    ASSERT_TRUE(UiTest::WaitFor([&] { return window.isViewable(); }));
    std::atomic<bool> moveEnded{false};
    std::atomic<bool> movedUntilTheStop{false};
    std::thread user([&] {
        Display* d = XOpenDisplay(nullptr);
        // Until the move has ended; past the move's limit (two minutes) by a
        // minute at most, so that a move without a limit ends too (once the
        // pointer rests).
        const auto stop = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        for (int step = 0; !moveEnded && std::chrono::steady_clock::now() < stop; ++step) {
            XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 400 + step % 200, 300);
            XSync(d, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        movedUntilTheStop = !moveEnded;
        XCloseDisplay(d);
    });
    choose(0, 1); // Move
    moveEnded = true;
    user.join();
    EXPECT_FALSE(movedUntilTheStop) << "the move held the GUI thread while the pointer moved past its limit";
}

TEST_F(SessionWindows, move_does_nothing_without_identify_or_without_a_window)
{
    const int id = addSession("Desk One", CxAssignmentState::Connected);
    bar().StartShowing();
    ASSERT_TRUE(waitShown());
    config().ConnectionBar.SessionWindowEnableIdentify = false;
    choose(0, 1);
    settle();
    EXPECT_TRUE(restsShown()) << "not even hidden";
    EXPECT_FALSE((*queue)->IsWindowMoveRequested(id));

    config().ConnectionBar.SessionWindowEnableIdentify = true;
    UiTest::ClearLogs();
    choose(0, 1);
    EXPECT_TRUE(UiTest::LogContains("Could not find the window to move"));
    EXPECT_FALSE((*queue)->IsWindowMoveRequested(id));
}

} // namespace
