// The UI director's Setup Mode key C against the X server's real keyboard
// focus, on a display of the program's own, bare and (the tests whose names end
// in ".with_a_window_manager") under openbox: the session of the focused window
// is disconnected, after a question when the disconnect warning is on; a
// cancelled question leaves the keyboard with the window it came from, so the
// user's next key there finds that window focused.
#include "OwnDisplay.h"
#include "SetupKeysFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace DirectorTest {
namespace {

using Receiver::UIDirector;

class SetupKeyFocus : public SetupKeys
{
protected:
    void SetUp() override
    {
        SetupKeys::SetUp();
        if (IsSkipped())
            return;
        if (ownDisplayWindowManager() == WindowManager::Missing)
            GTEST_SKIP() << "openbox is not installed";
        ASSERT_NE(WindowManager::FailedToStart, ownDisplayWindowManager()) << "openbox did not start";
    }

    // Gives window i the X server's keyboard focus, as a click into its view
    // would, and waits until Qt has followed.
    void focusOnServer(int i)
    {
        windows[i]->getDisplayView()->setFocus();
        windows[i]->activateWindow();
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == windows[i] && windows[i]->hasFocus(); }));
    }
};

TEST_F(SetupKeyFocus, c_disconnects_the_focused_session_asking_first_when_the_warning_is_on)
{
    UIDirector& director = make(2);
    connect(0);
    connect(1);
    focusOnServer(1);
    set("IsDisconnectWarningEnabled", "1");
    int asked = 0;
    WidgetDriver<QMessageBox> cancel([&](QMessageBox& box) {
        ++asked;
        EXPECT_EQ(QStringLiteral("Lumo Disconnect"), box.windowTitle());
        // The user answers the question once it has the keyboard.
        EXPECT_TRUE(pumpUntil([&] { return box.isActiveWindow(); }));
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    director.slotQuasiKey('C');
    EXPECT_EQ(1, asked);
    EXPECT_TRUE(sessions[1]->isConnected()) << "cancelled";
    EXPECT_TRUE(pumpUntil([&] { return windows[1]->hasFocus(); })) << "the keyboard is back with the window";

    set("IsDisconnectWarningEnabled", "0");
    director.slotQuasiKey('c');
    EXPECT_TRUE(pumpUntil([&] { return !sessions[1]->isConnected(); }));
    EXPECT_TRUE(sessions[0]->isConnected());
    EXPECT_EQ(1, asked);
}

} // namespace
} // namespace DirectorTest
