// The session bar over the real receiver: the user logs in to the test
// allocation service, which assigns two desktops on two loopback test
// senders; the real launchers run both in one build/bin/tralvic on the
// tests' display under openbox, and the bar lists both sessions and acts on
// the receiver's own windows, found by the caption the receiver gives them.
// One test takes the README's picture of the bar over a session: to
// MORVIK_SCREENSHOT_DIR when set (scripts/client-screenshots points it at
// docs/screenshots, and MORVIK_SCREENSHOT_SITE at the site images it makes),
// else to a temporary folder.

#include "AssignedDesk.h"
#include "ConnectionThread.h"
#include "CxProcess.h"
#include "CxSessionIdSingleton.h"
#include "GlobalServices.h"
#include "LaunchTestSupport.h"
#include "LumoProcessSingleton.h"
#include "MorvikWidget_LineEdit_Password.h"
#include "SessionBarTestSupport.h"
#include "SystemPaths.h"
#include "TempDir.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

using ostrel_dovra_clientlib::CxProcess;

using namespace SessionBarTest;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxSessionIdSingleton;

namespace {

// The client's debug lines holding text, for failure messages.
std::string clientLines(const std::string& text)
{
    std::string out;
    for (const std::string& line : UiTest::Lines())
        if (line.find(text) != std::string::npos)
            out += line + "\n";
    return out;
}

class SessionBarOverReceiver : public SessionBarFixture
{
protected:
    void SetUp() override
    {
        SessionBarFixture::SetUp();
        if (IsSkipped())
            return;
        if (!EnsureWindowManager())
            GTEST_SKIP() << "openbox did not start";
        useSiteIcons();
        install = std::make_unique<LaunchTest::ReceiverInstall>();
        install->UseRealReceiver(getenv("DISPLAY"));
        REQUIRE_PRIVATE_FOLDERS(*install);
        CxSessionIdSingleton::Reset();
        desks = std::make_unique<LaunchTest::AssignedDesk>("alice@corp", "alice-pw-1", 2, senderOptions);
        config().CertificateAuthorityFile = LaunchTest::AssignedDesk::CertificateAuthorityFile();
        config().ConnectionBar.AutoHideTimeout = 0;
        startBar(true);
        installApplication();
        logIn();
    }

    void TearDown() override
    {
        if (app && CxAssignmentQueue::Instance()) {
            // The sessions end; after the last one the receiver goes.
            CxProcess* receiver = LumoProcessSingleton::GetInstance();
            const int pid = receiver ? receiver->GetPid() : 0;
            // The connect at the start numbered its sessions from 0.
            for (int id = 0; id < 64; ++id)
                if ((*queue)->IsAssignmentConnected(id))
                    (*queue)->SetAssignmentDisconnected(id);
            EXPECT_TRUE(UiTest::WaitFor(
                [&] { return LumoProcessSingleton::IsSessionCountZero() && (pid <= 0 || kill(pid, 0) != 0); },
                60000))
                << "the receiver ended";
        }
        // As the client's end: no connection thread outlives the test.
        ConnectionThread::EndAll(ConnectionThread::kEndLimit);
        windows.clear();
        SessionBarFixture::TearDown();
        desks.reset();
        install.reset();
    }

    // The screenshot script's site icons in place of the fixture's plain ones
    // (the site's other images, a legal banner among them, stay out).
    static void useSiteIcons()
    {
        const char* site = getenv("MORVIK_SCREENSHOT_SITE");
        if (!site || !*site)
            return;
        const QString from = QString::fromLocal8Bit(site) + "/resources/icons/toolbar/";
        const QString to = QString::fromStdString(InstallDirectory()) + "/resources/icons/toolbar/";
        for (const QString& file : QDir(from).entryList(QDir::Files)) {
            QFile::remove(to + file);
            EXPECT_TRUE(QFile::copy(from + file, to + file)) << file.toStdString();
        }
    }

    // The user fills in the login window and presses Connect; both desktops
    // connect and their receiver windows show under the window manager.
    void logIn()
    {
        MorvikForm& login = form();
        login.show();
        login.comboBox_TarnixServer->setCurrentText(QString::fromStdString(desks->ServiceUrl()));
        QTest::keyClicks(login.lineEdit_UserName, "alice@corp");
        QTest::keyClicks(passwordField(), "alice-pw-1");
        QTest::mouseClick(login.pushButton_Connect, Qt::LeftButton);
        ASSERT_TRUE(UiTest::WaitFor([&] { return (*queue)->GetConnectedAssignmentCount() == 2; }, 120000))
            << install->Runs()
            << TestSupport::readFile(install->root().path() + "/home/.vadidurarizu/tralvic/lumo.log");
        for (const char* name : {"Desk1", "Desk2"}) {
            std::unique_ptr<SessionWindow> window;
            ASSERT_TRUE(UiTest::WaitFor(
                [&] {
                    window = SessionWindow::FindManaged(name);
                    return window && window->isViewable();
                },
                60000))
                << "the receiver shows a window captioned " << name << "\n"
                << SessionWindow::Stacking() << "\n"
                << clientLines("LumoClientApplication") << "\n"
                << TestSupport::readFile(install->root().path() + "/home/.vadidurarizu/tralvic/lumo.log");
            windows.push_back(std::move(window));
        }
        settle();
        ASSERT_EQ(bar().EntryCount(), 2);
    }

    // The bar's entry of the session whose window is captioned name (the
    // entry shows the same name).
    int entryOf(const std::string& name)
    {
        for (int i = 0; i < entryCount(); ++i)
            if (entry(i).name->text().toStdString() == name)
                return i;
        ADD_FAILURE() << "no entry for " << name;
        return 0;
    }

    SessionWindow& desk1() { return *windows.at(0); }
    SessionWindow& desk2() { return *windows.at(1); }

    TestPeer::SenderOptions senderOptions;
    std::unique_ptr<LaunchTest::ReceiverInstall> install;
    std::unique_ptr<LaunchTest::AssignedDesk> desks;
    std::vector<std::unique_ptr<SessionWindow>> windows; // Desk1, Desk2
};

TEST_F(SessionBarOverReceiver, lists_both_sessions_connected_and_switch_to_raises_each_receiver_window)
{
    for (const char* name : {"Desk1", "Desk2"}) {
        const int i = entryOf(name);
        EXPECT_EQ(ColourOf(entry(i).status->icon()), IconColour("Connected.gif")) << name;
        EXPECT_EQ(entry(i).disconnect->text().toStdString(), "Disconnect");
        EXPECT_TRUE(entry(i).disconnect->isEnabled());
        EXPECT_EQ(popupItems(i), (std::vector<bool>{true, true, true, true})) << "the bar finds " << name;
    }

    choose(entryOf("Desk1"), SwitchTo);
    EXPECT_TRUE(UiTest::WaitFor([&] { return desk1().isTopMost(); }));
    entry(entryOf("Desk2")).status->click(); // a click on the status button switches too
    EXPECT_TRUE(UiTest::WaitFor([&] { return desk2().isTopMost(); }));
    choose(entryOf("Desk1"), SwitchTo);
    EXPECT_TRUE(UiTest::WaitFor([&] { return desk1().isTopMost(); }));
}

TEST_F(SessionBarOverReceiver, minimize_and_minimize_all_iconify_the_receiver_windows)
{
    choose(entryOf("Desk2"), Minimize);
    EXPECT_TRUE(UiTest::WaitFor([&] { return desk2().isIconic() && desk2().isHidden(); }));
    EXPECT_FALSE(desk1().isIconic());
    EXPECT_FALSE(desk1().isHidden());
    EXPECT_EQ(popupItems(entryOf("Desk2")), (std::vector<bool>{true, false, false, true}))
        << "an iconified window can be switched to, not moved";

    choose(entryOf("Desk2"), MinimizeAll);
    EXPECT_TRUE(UiTest::WaitFor([&] { return desk1().isIconic() && desk1().isHidden(); }));
    EXPECT_TRUE(desk2().isIconic());

}

TEST_F(SessionBarOverReceiver, move_lets_the_receiver_window_follow_the_pointer)
{
    const int i = entryOf("Desk1");
    int x0 = 0, y0 = 0;
    desk1().position(&x0, &y0);

    // The user moves the pointer while the bar's loop holds the GUI thread;
    // slowly, for the loop to start meanwhile even on a loaded machine (the
    // window follows the pointer's position, wherever the loop joins).
    std::thread user([&] {
        Display* d = XOpenDisplay(nullptr);
        for (int step = 1; step <= 100; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 700 + step * 2, 500 + step);
            XSync(d, False);
        }
        XCloseDisplay(d);
    });
    choose(i, Move); // returns after the pointer rested for about 1.5 s
    user.join();
    int x = x0, y = y0;
    ASSERT_TRUE(UiTest::WaitFor([&] {
        desk1().position(&x, &y);
        return x != x0 || y != y0;
    }));
    EXPECT_NEAR(x, 900, 40);
    EXPECT_NEAR(y, 600, 40);
    EXPECT_FALSE(desk2().isIconic()) << "the other window stays";
}

// With the senders painting their desktops.
class SessionBarScreenshot : public SessionBarOverReceiver
{
protected:
    SessionBarScreenshot() { senderOptions.answerRequests = true; }
};

TEST_F(SessionBarScreenshot, the_bar_slid_in_over_a_session)
{
    const QRect session = desk1().frame();
    ASSERT_FALSE(session.isEmpty());
    bar().m_showX = session.center().x();
    bar().m_showY = 0;
    choose(entryOf("Desk1"), SwitchTo); // the bar slides out and back in
    ASSERT_TRUE(UiTest::WaitFor([&] { return desk1().isTopMost(); })) << SessionWindow::Stacking();
    ASSERT_TRUE(waitShown());

    // The bar and the top of the session below it, once the desktop shows.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect barRect = bar().frameGeometry();
    const QRect region = barRect.adjusted(-120, 0, 120, 240) & session & screen->geometry();
    ASSERT_FALSE(region.isEmpty());
    QPixmap picture;
    EXPECT_TRUE(UiTest::WaitFor(
        [&] {
            picture = screen->grabWindow(0, region.x(), region.y(), region.width(), region.height());
            const QImage image = picture.toImage();
            const int below = barRect.bottom() - region.y() + 20;
            for (int x = 0; x < image.width(); x += 8)
                if (below < image.height() && (image.pixel(x, below) & 0xffffff) != 0)
                    return true;
            return false;
        },
        30000))
        << "the sender's desktop shows below the bar";
    EXPECT_EQ(picture.size(), region.size());
    const char* chosen = std::getenv("MORVIK_SCREENSHOT_DIR");
    TestSupport::TempDir fallback;
    const QString dir = QString::fromLocal8Bit(chosen && *chosen ? chosen : fallback.path().c_str());
    EXPECT_TRUE(picture.save(dir + "/client-session-bar.png"));
}

} // namespace
