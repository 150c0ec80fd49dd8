// Keys typed into a session window the moment the X server gives it the
// keyboard (a window manager's choice, or a user's click), on an X server of
// this program's own: the focus change and the keys reach the application in
// one batch, before Qt has taken the window's activation in, and every key
// still goes to the sender; and a session window that shows takes no keyboard.

#include "SenderViewFixture.h"
#include "ViewFixture.h"

#include "DisplayView.h"
#include "DisplayViewWindow.h"
#include "StubDirector.h"
#include "ProgramRun.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "XvfbGuard.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QX11Info>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <xcb/xcb.h>

using namespace ViewTest;

namespace {

// Runs xdotool on this program's X server; its exit status, 127 when missing.
int xdotool(const std::vector<std::string>& args)
{
    return TestSupport::runProgram("xdotool", args, {}, {}, 20000).exitStatus;
}

// Counts the key events Qt delivers as its own: those no native filter took.
class QtKeyEvents final : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            ++count;
        return false;
    }
};

std::vector<std::string> keyCalls(const std::vector<std::string>& calls)
{
    std::vector<std::string> keys;
    for (const std::string& call : calls)
        if (call.rfind("handleKeyEvent ", 0) == 0)
            keys.push_back(call);
    return keys;
}

// A session window hosting the view of a session connected to the test sender
// at the top left, not shown yet.
class HostedWindow : public SenderViewTest
{
protected:
    void SetUp() override
    {
        SenderViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window = std::make_unique<Receiver::DisplayViewWindow>(director);
        window->setDisplayViewWidget(view);
        view->setAttribute(Qt::WA_DontShowOnScreen, false); // on screen with its window
        auto& table = *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
        for (const char* position : {Receiver::Keys::SessionWindowX, Receiver::Keys::SessionWindowY})
            settings.set(table.buildPerSessionPropertyName(position, session->getId()), "0");
    }
    void TearDown() override
    {
        // The window sends its held keys' releases as it goes, and deletes the
        // view it hosts.
        window.reset();
        view = nullptr;
        SenderViewTest::TearDown();
    }

    SettingGuard settings;
    ViewTest::StubDirector director;
    std::unique_ptr<Receiver::DisplayViewWindow> window;
};

TEST_F(HostedWindow, keys_typed_as_the_x_focus_arrives_reach_the_sender)
{
    if (xdotool({"version"}) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    window->connected("sender.example");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget other;
    other.resize(200, 100);
    other.move(400, 400);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QtKeyEvents qtKeys;
    QApplication::instance()->installEventFilter(&qtKeys);

    // The first time the window has never had the keyboard; the second time its
    // view had it before.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first activation" : "activation again");
        ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(other.winId())}), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 10000));
        sent();
        qtKeys.count = 0;
        // One xdotool run while this thread does not look: the focus change and
        // the keys wait for the application together.
        ASSERT_EQ(xdotool({"windowfocus", std::to_string(window->winId()), "key", "a"}), 0);
        std::vector<std::string> calls;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::vector<std::string> more = sent();
                calls.insert(calls.end(), more.begin(), more.end());
                return keyCalls(calls).size() + qtKeys.count >= 2;
            },
            10000));
        EXPECT_EQ(keyCalls(calls),
                  (std::vector<std::string>{"handleKeyEvent down U+0061 'a'", "handleKeyEvent up U+0061 'a'"}));
        EXPECT_EQ(qtKeys.count, 0) << "keys left to Qt, which the view does not take";
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 10000));
    }
    QApplication::instance()->removeEventFilter(&qtKeys);
}

// Showing a session window maps it and no more: the keyboard stays where it
// was. (Here, where no other program moves the focus meanwhile.)
TEST_F(HostedWindow, comes_up_without_taking_the_keyboard_from_the_window_that_has_it)
{
    QWidget other;
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    xcb_connection_t* connection = QX11Info::connection();
    // The focus as the server has it once it has done every request before.
    const auto focus = [connection] {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const xcb_window_t focused = reply ? reply->focus : XCB_NONE;
        free(reply);
        return focused;
    };
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(other.winId()),
                        XCB_CURRENT_TIME);
    ASSERT_EQ(focus(), other.winId());
    window->connected("Sender.Example");
    // Qt has handled the window's map (where a requested activation would go
    // out) once it has its exposure, which the server sends after the map.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(focus(), other.winId());
}

} // namespace
