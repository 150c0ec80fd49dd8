// Session windows under a real window manager (openbox) on the test program's own
// X server of one 2560 x 1024 screen, which the windows judge and snap against
// as the application sees it: the stored position is the frame's, checked
// against the screen, kept across shows, and the frame's edges snap to the
// screen's edges while the window is dragged. (Two screens side by side, which
// this server cannot report, are the placement and snap tests' matter.)

#include "ViewFixture.h"

#include "DisplayViewMenubar.h"
#include "DisplayViewWindow.h"
#include "StubDirector.h"
#include "QProperty.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "WideDisplay.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <memory>
#include <vector>

using namespace ViewTest;

namespace {

class FramedWindow : public ::testing::Test
{
protected:
    // How long a test waits for the window manager's answer before it fails.
    static constexpr int kEventLimitMs = 30000;

    void SetUp() override
    {
        if (!haveFramingWindowManager())
            GTEST_SKIP() << "no Xvfb with openbox";
        ASSERT_EQ(screens(), std::vector<QRect>{kScreen}) << "the application sees the server's one screen";
        view = makeSessionWithView(session);
        session->getDisplayModel()->setResolution(400, 300);
        processEvents();
        n = view->getSessionId();
    }

    void TearDown() override
    {
        window.reset();
        session.reset();
    }

    static std::vector<QRect> screens()
    {
        std::vector<QRect> rects;
        for (const QScreen* screen : QGuiApplication::screens())
            rects.push_back(screen->geometry());
        return rects;
    }
    static constexpr QRect kScreen{0, 0, 2560, 1024};

    // Hosts the view in a window with its frame stored at (x, y).
    void host(int x, int y)
    {
        preset(Receiver::Keys::SessionWindowX, std::to_string(x));
        preset(Receiver::Keys::SessionWindowY, std::to_string(y));
        window = std::make_unique<Receiver::DisplayViewWindow>(director);
        window->setDisplayViewWidget(view);
        processEvents();
    }
    void preset(const char* templ, const std::string& value)
    {
        table().addPerSessionProperty(templ, Receiver::Keys::UnsetWindowPosition, n, ZyrUtilities::Property::Int);
        settings.set(table().buildPerSessionPropertyName(templ, n), value);
    }
    QPoint stored() const
    {
        return QPoint(setting(Receiver::Keys::SessionWindowX)->slotGetValueAsInt(),
                      setting(Receiver::Keys::SessionWindowY)->slotGetValueAsInt());
    }
    ZyrUtilities::QProperty* setting(const char* templ) const
    {
        return table().getProperty(table().buildPerSessionPropertyName(templ, n));
    }
    // Shows the window and waits until the window manager has framed it and the
    // frame stands at the given position (the window places its frame once the
    // window system reports it, whether or not the client area moved); stored
    // positions stay as they were.
    bool showFramedAt(const QPoint& frame)
    {
        window->show();
        const bool ok = QTest::qWaitFor([&] { return isFramed() && window->pos() == frame; }, kEventLimitMs);
        EXPECT_EQ(frame, stored()) << "framing stores no position";
        if (!ok)
            ADD_FAILURE() << "frame at " << window->pos().x() << "," << window->pos().y() << ", client at "
                          << window->geometry().x() << "," << window->geometry().y();
        return ok;
    }
    bool isFramed() const { return window->geometry().top() > window->frameGeometry().top(); }

    static Receiver::UserProperties& table() { return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance(); }

    SettingGuard settings;
    ViewTest::StubDirector director;
    std::unique_ptr<ScriptedSession> session;
    Receiver::DisplayView* view = nullptr;
    std::unique_ptr<Receiver::DisplayViewWindow> window;
    int n = 0;
};

TEST_F(FramedWindow, stands_with_its_frame_at_the_stored_position_show_after_show)
{
    host(1400, 100);
    EXPECT_EQ(QPoint(1400, 100), stored()) << "the screen holds it";
    ASSERT_TRUE(showFramedAt(QPoint(1400, 100)));
    const QPoint thickness = window->geometry().topLeft() - window->frameGeometry().topLeft();
    EXPECT_GT(thickness.y(), 0) << "the title bar lies above the client area";
    EXPECT_EQ(QPoint(1400, 100), stored());
    // Every connect and reconnect shows the window again.
    for (int round = 0; round < 3; ++round) {
        window->show();
        QTest::qWait(100);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() == QPoint(1400, 100); }, kEventLimitMs))
            << "no creeping by the frame, round " << round << ": frame at " << window->pos().x() << ","
            << window->pos().y();
        EXPECT_EQ(QPoint(1400, 100) + thickness, window->geometry().topLeft());
        EXPECT_EQ(QPoint(1400, 100), stored());
    }
}

TEST_F(FramedWindow, a_position_showing_too_little_of_the_window_is_refused)
{
    host(kScreen.width() - 30, 100);
    EXPECT_EQ(QPoint(0, 0), stored()) << "only 30 columns of the 400 x 300 window on the screen";
}

TEST_F(FramedWindow, a_new_position_moves_the_shown_frame_there)
{
    host(100, 100);
    ASSERT_TRUE(showFramedAt(QPoint(100, 100)));
    settings.set(table().buildPerSessionPropertyName(Receiver::Keys::SessionWindowX, n), "1500");
    processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() == QPoint(1500, 100); }, kEventLimitMs))
        << window->pos().x() << "," << window->pos().y();
    EXPECT_EQ(QPoint(1500, 100), stored());
}

// A window dragged by its toolbar.
class FramedDrag : public FramedWindow
{
protected:
    bool standsAt(const QPoint& frame)
    {
        return QTest::qWaitFor([&] { return window->pos() == frame; }, kEventLimitMs);
    }
};

TEST_F(FramedDrag, a_framed_window_snaps_its_frame_to_the_screens_edges)
{
    host(200, 100);
    ASSERT_TRUE(showFramedAt(QPoint(200, 100)));
    window->showMenubar(true);
    processEvents();
    ToolbarDrag drag(*window);
    ASSERT_TRUE(drag.press());
    drag.dragTo(6, 100);
    EXPECT_TRUE(standsAt(QPoint(0, 100))) << window->pos().x();
    EXPECT_FALSE(ViewTest::overrideRedirect(window->winId())) << "a framed window stays with the window manager";
    const int right = kScreen.width() - window->frameGeometry().width();
    drag.dragTo(right - 8, 300);
    EXPECT_TRUE(standsAt(QPoint(right, 300))) << "the frame's right edge: " << window->pos().x();
    drag.release();
    EXPECT_TRUE(standsAt(QPoint(right, 300)));
    EXPECT_EQ(QPoint(right, 300), stored());
}

TEST_F(FramedDrag, a_borderless_window_leaves_the_window_manager_while_dragged)
{
    host(200, 100);
    ASSERT_TRUE(showFramedAt(QPoint(200, 100)));
    window->enableBorders(false);
    window->showMenubar(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kEventLimitMs));
    ToolbarDrag drag(*window);
    ASSERT_TRUE(drag.press());
    const int right = kScreen.width() - window->frameGeometry().width();
    drag.dragTo(right + 3, 500);
    EXPECT_TRUE(ViewTest::overrideRedirect(window->winId()));
    EXPECT_TRUE(overrideRedirect(window->winId()));
    EXPECT_TRUE(standsAt(QPoint(right, 500))) << window->pos().x();
    drag.release();
    EXPECT_FALSE(overrideRedirect(window->winId()));
    EXPECT_TRUE(standsAt(QPoint(right, 500))) << window->pos().x();
}

} // namespace
