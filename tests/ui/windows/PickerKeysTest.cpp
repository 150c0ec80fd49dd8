// The X11 window picker with the keyboard grabbed, on an X server of the test
// program's own: keys typed through XTest (xdotool) reach the picker whatever
// window has the focus, by their symbols; the grab ends with the picker.

#include "PickerFixture.h"

#include "ChildProcess.h"
#include "WideDisplay.h"
#include "WindowThumbWidget.h"
#include "X11WindowSelectWidget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QX11Info>

#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Xlib.h>

using namespace ViewTest;

namespace {

// Types keys (xdotool key names) on this program's X server.
void type(const std::vector<std::string>& keys)
{
    std::string command = "xdotool key --delay 20";
    for (const std::string& key : keys)
        command += " " + key;
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// Whether a client other than us could grab the keyboard now.
bool keyboardFree()
{
    Display* other = XOpenDisplay(nullptr);
    if (!other)
        return false;
    const bool free = XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync,
                                    CurrentTime) == GrabSuccess;
    XUngrabKeyboard(other, CurrentTime);
    XCloseDisplay(other);
    return free;
}

TEST(PickerKeys, typed_keys_move_choose_and_activate_through_the_grab)
{
    if (!haveFramingWindowManager() || TestSupport::findProgram("xdotool").empty())
        GTEST_SKIP() << "no X server of our own, or no xdotool";
    qRegisterMetaType<Receiver::DisplayView*>();
    PickerFixture views;
    views.makeViews(3, 1280, 1024, 3);
    auto picker = std::make_unique<Receiver::X11WindowSelectWidget>(&views.director, views.views, nullptr, nullptr);
    QSignalSpy chosen(picker.get(), &Receiver::WindowSelectWidget::signalWindowSelected);
    picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keyboardFree(); }, 5000)) << "the picker grabs the keyboard";
    const auto current = [&] { return highlightedThumb(*picker); };

    type({"Tab"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return current() == 1; }, 5000));
    type({"Tab", "Tab"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return current() == 0; }, 5000)) << "round the ring";
    type({"3"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return current() == 2; }, 5000));
    ASSERT_TRUE(haveShiftedDigitKey());
    type({"section"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return current() == 1; }, 5000)) << "2 on the key's shifted level";
    type({"a"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.count() == 1; }, 5000));
    EXPECT_EQ(views.views[1], chosen.at(0).at(0).value<Receiver::DisplayView*>());

    picker.reset();
    processEvents();
    EXPECT_TRUE(keyboardFree()) << "the grab ends with the picker";
}

} // namespace
