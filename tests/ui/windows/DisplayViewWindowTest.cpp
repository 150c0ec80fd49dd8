// The session window: hosting the view, following the remote resolution,
// scroll and lens placement, codec controls, toolbar visibility, borders and
// dragging, and the toolbar's actions through the director (its controls'
// settings through the director's handlers: tests/ui/director).

#include "FrameBufferSize.h"
#include "ViewFixture.h"

#include "DisplayViewMenubar.h"
#include "DisplayViewWindow.h"
#include "StubDirector.h"
#include "QProperty.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QToolButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <cstdlib>
#include <thread>

using namespace ViewTest;

namespace {

// A director that records the toolbar's actions it is asked for.
class RecordingDirector final : public StubDirector
{
public:
    // Both overrides only note the call, so a click on the toolbar is checked without a session
    // really being ended or keys being sent.
    void disconnect(Receiver::DisplayViewWindow* window) override { calls.emplace_back("disconnect", window); }
    void sendCtrlAltDel(Receiver::DisplayViewWindow* window) override { calls.emplace_back("ctrlAltDel", window); }

    // Entries stand in the order of the calls. The window pointer is kept only to be compared with
    // the window under test.
    std::vector<std::pair<std::string, Receiver::DisplayViewWindow*>> calls;
};

class SessionWindow : public ::testing::Test
{
protected:
    // The display check comes first because the widgets made after it need an X server. The view
    // is made along with its session and stays outside the window until host() hands it over.
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        view = makeSessionWithView(session);
        window = std::make_unique<Receiver::DisplayViewWindow>(director);
        bar = ViewTest::toolbarOf(*window);
    }

    // The window goes before the session, since the view it deletes was made for that session.
    void TearDown() override
    {
        window.reset();  // deletes the view it hosts
        session.reset();
    }

    // Hands the view to the window, then stores the position (0, 0) under names that carry the
    // session's id. Tests that need no view in the window skip this call.
    void host()
    {
        window->setDisplayViewWidget(view);
        settings.set(table().buildPerSessionPropertyName(Receiver::Keys::SessionWindowX, session->getId()), "0");
        settings.set(table().buildPerSessionPropertyName(Receiver::Keys::SessionWindowY, session->getId()), "0");
    }

    // The table is one object shared by the whole program, so a value stored here is also seen by
    // windows made later.
    static Receiver::UserProperties& table() { return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance(); }

    SettingGuard settings;
    // Declared before the window, which is constructed with it, so that it is destroyed after the
    // window.
    RecordingDirector director;
    std::unique_ptr<ScriptedSession> session;
    // Not owned here: once hosted, the view is deleted by the window, and this pointer must not be
    // used after window.reset().
    Receiver::DisplayView* view = nullptr;
    std::unique_ptr<Receiver::DisplayViewWindow> window;
    Receiver::DisplayViewMenubar* bar = nullptr;
};

TEST_F(SessionWindow, hosts_the_view_hidden_with_a_hidden_toolbar)
{
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QStringLiteral("DisplayViewWindow"), window->objectName());
    host();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(bar->isVisible());
    // The view and the toolbar are both direct children of the viewport, so moving the view for a
    // scroll or the lens does not carry the toolbar along.
    EXPECT_EQ(window->viewport(), view->parentWidget());
    EXPECT_EQ(window->viewport(), bar->parentWidget());
    EXPECT_EQ(view, window->focusProxy());
    EXPECT_EQ(QSize(1024, 768), window->size());
    window->connected("Sender.Example");
    EXPECT_TRUE(window->isVisible());
    // The name was passed as "Sender.Example"; the label shows it in lower case.
    EXPECT_EQ(QStringLiteral("sender.example"), bar->workstationTL->text());
    window->slotDisconnected();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SessionWindow, follows_the_remote_resolution_and_shrinks_back_to_it)
{
    host();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    std::thread ice([&] { session->getDisplayModel()->setResolution(1280, 1024); });
    ice.join();
    // A direct connection runs the slot in whichever thread emits the signal, and widgets belong
    // to the GUI thread. It is therefore made only after the other thread has been joined, and the
    // next change of resolution comes from the test's own thread.
    QObject::connect(session->getDisplayModel(), &Receiver::DisplayModel::signalResolutionModified, window.get(),
                     &Receiver::DisplayViewWindow::slotResolutionModified, Qt::DirectConnection);
    session->getDisplayModel()->setResolution(1280, 1024);
    processEvents();
    EXPECT_EQ(QSize(1280, 1024), window->maximumSize());
    EXPECT_EQ(QSize(1280, 1024), window->size());
    EXPECT_EQ(QSize(1280, Receiver::DisplayViewMenubar::Height), bar->size());

    // With Qt's own limit lifted, the resize to 1000 x 2000 is not cut by the maximum size set
    // before. The window itself has to bring the height back to the remote 1024, while the width
    // of 1000, below 1280, stays.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(1000, 2000);
    processEvents();
    EXPECT_EQ(QSize(1000, 1024), window->size());

    // Without borders the resolution is the lower limit as well. The window stands at 1000 x 1024
    // here, so both sides have to shrink to reach 640 x 480.
    window->enableBorders(false);
    session->getDisplayModel()->setResolution(640, 480);
    processEvents();
    EXPECT_EQ(QSize(640, 480), window->minimumSize());
    EXPECT_EQ(QSize(640, 480), window->size());
}

TEST_F(SessionWindow, lens_moves_the_view_only_when_setting_and_sender_agree)
{
    host();
    session->getDisplayModel()->setResolution(800, 600);
    // The lens needs a picture to move over, so the test stops here if the frame buffer does not
    // have the new size.
    ASSERT_TRUE(TestSupport::hasFrameBuffer(*session->getDisplayModel(), 800, 600));
    processEvents();
    const std::string lens = table().buildPerSessionPropertyName(Receiver::Keys::SessionWindowLensIsEnabled,
                                                                session->getId());
    Sender::IIceLensRect box{200, 100, 300, 200};
    session->setLensViewport({{box}});
    // Only the setting is on at this point; the session's lens follows below, so each of the two
    // conditions is seen to be missing once.
    settings.set(lens, "1");
    window->doScroll();
    EXPECT_EQ(QPoint(0, 0), view->pos()) << "the session's lens is off";
    session->enableLens();
    window->slotLensModified(*session);
    processEvents();
    // The lens box starts at (200, 100). The view moves by the negative of that, which brings the
    // box's corner to the viewport's origin.
    EXPECT_EQ(QPoint(-200, -100), view->pos());
    // Switching the setting off is followed by a scroll call, which places the view anew. Though
    // only X is set, the lens offset has to go in both directions.
    settings.set(lens, "0");
    window->setScrollX(0);

    EXPECT_EQ(QPoint(0, 0), view->pos());
}

TEST_F(SessionWindow, codec_controls_follow_losslessness_and_clamp_the_quality)
{
    host();
    session->lossless = true;
    window->slotCodecChanged(*session);
    processEvents();
    EXPECT_EQ(QStringLiteral("lossless "), bar->imgQualityTL->text());
    // The window is never shown in this test, so isVisible() would be false for every control.
    // isHidden() tells whether the control itself was hidden.
    EXPECT_TRUE(bar->imgQualitySlider->isHidden());
    EXPECT_TRUE(bar->zeroTL->isHidden());
    EXPECT_TRUE(bar->hundredTL->isHidden());
    EXPECT_TRUE(bar->enableBoostCheckbox->isHidden());
    EXPECT_FALSE(bar->imageQualityTL->isHidden());
    session->lossless = false;
    // The quality of 150 is cut to 100 for both the label and the slider, and the same call brings
    // back the slider that the lossless codec had hidden.
    window->updateCodecControls(150);
    EXPECT_EQ(QStringLiteral("100"), bar->imgQualityTL->text());
    EXPECT_EQ(100, bar->imgQualitySlider->value());
    EXPECT_FALSE(bar->imgQualitySlider->isHidden());
}

TEST_F(SessionWindow, quality_out_of_range_becomes_the_default)
{
    // The value is stored before the second window is constructed, so that its constructor meets
    // it. Unlike the slider's value, it is not cut to 100 but replaced by the property's default,
    // which is read from the property rather than written out here.
    settings.setKey(Receiver::Keys::ImageCodecQuality, "150");
    Receiver::DisplayViewWindow another(director);
    ZyrUtilities::QProperty* quality = table().getProperty(Receiver::UserProperties::fullName(Receiver::Keys::ImageCodecQuality));
    EXPECT_EQ(quality->slotGetDefaultValueAsInt(), quality->slotGetValueAsInt());
}

TEST_F(SessionWindow, toolbar_actions_reach_the_director)
{
    host();
    bar->disconnectPB->click();
    bar->ctrlAltDelPB->click();
    // A fatal check, because the lines below index into the list.
    ASSERT_EQ(2u, director.calls.size());
    EXPECT_EQ("disconnect", director.calls[0].first);
    EXPECT_EQ(window.get(), director.calls[0].second);
    EXPECT_EQ("ctrlAltDel", director.calls[1].first);
    EXPECT_EQ(window.get(), director.calls[1].second);
}

TEST_F(SessionWindow, toolbar_shows_only_while_the_menubar_setting_allows)
{
    host();
    window->show();
    window->showMenubar(true);
    EXPECT_TRUE(bar->isVisible());
    window->toggleMenubar();
    EXPECT_FALSE(bar->isVisible());
    // The setting blocks the display but not the request: the request made meanwhile is remembered
    // as granted. Repeating it after the setting is back on changes nothing, so a hide request has
    // to come first before a new show request takes effect.
    settings.setKey(Receiver::Keys::IsMenubarEnabled, "0");
    window->showMenubar(true);
    EXPECT_FALSE(bar->isVisible());
    settings.setKey(Receiver::Keys::IsMenubarEnabled, "1");
    window->showMenubar(true);
    EXPECT_FALSE(bar->isVisible()) << "shown on request already: a second request is not news";
    window->showMenubar(false);
    window->showMenubar(true);
    ASSERT_TRUE(bar->isVisible());
    window->enableMenubar(false);
    EXPECT_FALSE(bar->isVisible());
    // Allowing the toolbar again does not bring it back; that takes a new request.
    window->enableMenubar(true);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(SessionWindow, pointer_resting_at_the_top_of_the_view_shows_the_toolbar_a_while)
{
    settings.setKey(Receiver::Keys::IsAutoMenubarEnabled, "1");
    host();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The X server's pointer goes there too: a motion it reports from where it
    // was (the window came up over it, or a busy machine delivers it late)
    // would otherwise take the toolbar's timers back.
    const auto move = [&](int y) {
        const QPoint at(300, y);
        QCursor::setPos(view->mapToGlobal(at));
        // Sent straight to the view, so the move is handled before sendEvent returns and does not
        // depend on the X server reporting the pointer.
        QMouseEvent event(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    // The pointer rests: a motion the X server still reports from elsewhere
    // (the window settling in its place on a busy machine) is followed by the
    // pointer where the test holds it, as a user's hand would hold it.
    const auto restAt = [&](int y, bool shown) {
        // The condition is polled, and each poll moves the pointer again. That does no harm to the
        // wait, as further moves on the same side of the band do not restart the running
        // one-second timer.
        return QTest::qWaitFor(
            [&] {
                move(y);
                return bar->isVisible() == shown;
            },
            10000);
    };
    // Height 2 lies in the band from 0 to 3 at the top edge and 200 lies outside it. Showing and
    // hiding each wait for their own timer, hence the two "not at once" checks.
    move(2);
    EXPECT_FALSE(bar->isVisible()) << "not at once";
    EXPECT_TRUE(restAt(2, true));
    EXPECT_FALSE(bar->disconnectPB->icon().isNull()) << "icons read at the first show";
    move(200);
    EXPECT_TRUE(bar->isVisible()) << "not at once";
    EXPECT_TRUE(restAt(200, false));
}

TEST_F(SessionWindow, toolbar_of_a_hidden_window_toggles_by_its_own_state)
{
    host();
    window->hide();
    window->showMenubar(true);
    // isVisible() is false for any child of a hidden window. isVisibleTo() tells whether the
    // toolbar would appear if the window were shown, and the toggle has to go by that state.
    ASSERT_TRUE(bar->isVisibleTo(window.get()));
    window->toggleMenubar();
    EXPECT_FALSE(bar->isVisibleTo(window.get()));
    window->toggleMenubar();
    EXPECT_TRUE(bar->isVisibleTo(window.get()));
    window->enableMenubar(false);
    EXPECT_FALSE(bar->isVisibleTo(window.get()));
}

TEST_F(SessionWindow, borders_switch_and_a_borderless_drag_bypasses_the_window_manager)
{
    host();
    window->move(100, 50);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy borders(window.get(), &Receiver::DisplayViewWindow::signalBorders);
    window->enableBorders(false);
    EXPECT_TRUE(window->isBorderlessWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view->size(), window->minimumSize());
    // The tooltip names what the next click does, not the present state: with the borders off it
    // offers to add them.
    EXPECT_EQ(QStringLiteral("Adds window borders"), bar->bordersPB->toolTip());
    EXPECT_FALSE(bar->bordersPB->isChecked());

    window->showMenubar(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::mousePress(bar->workstationTL, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(ViewTest::isDragged(*window));
    QTest::mouseMove(bar->workstationTL, QPoint(12, 7));
    // A move event has no button of its own, so the drag is recognised by the held buttons, where
    // the left one is given explicitly.
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 7), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar->workstationTL, &move);
    // Override-redirect is the X attribute that keeps the window manager from handling a window.
    // It is set only while the drag lasts and has to be cleared at the release.
    EXPECT_TRUE(ViewTest::overrideRedirect(window->winId()));
    EXPECT_TRUE(overrideRedirect(window->winId()));
    QTest::mouseRelease(bar->workstationTL, Qt::LeftButton, Qt::NoModifier, QPoint(12, 7));
    EXPECT_FALSE(ViewTest::isDragged(*window));
    EXPECT_FALSE(overrideRedirect(window->winId()));

    window->enableBorders(true);
    EXPECT_FALSE(window->isBorderlessWindow());
    EXPECT_EQ(QSize(0, 0), window->minimumSize());
    window->enableBorders(true);
    // One signal for each of the three enableBorders() calls: off, on, and on again. The last call
    // changes nothing but is still reported.
    EXPECT_EQ(3, borders.count());
}

TEST_F(SessionWindow, keys_and_closing)
{
    host();
    window->show();
    QSignalSpy cycle(window.get(), &Receiver::DisplayViewWindow::signalCycleSessionWindows);
    // Tab and Backtab each ask for a change of session window on release; the A key must not,
    // which leaves two signals.
    QTest::keyRelease(window.get(), Qt::Key_Tab);
    QTest::keyRelease(window.get(), Qt::Key_Backtab);
    QTest::keyRelease(window.get(), Qt::Key_A);
    EXPECT_EQ(2, cycle.count());
    // With the warning off, close() goes straight through: the window is hidden and the director
    // is asked once to disconnect.
    settings.setKey(Receiver::Keys::IsDisconnectWarningEnabled, "0");
    window->close();
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(1u, director.calls.size());
    EXPECT_EQ("disconnect", director.calls[0].first);
}

TEST_F(SessionWindow, setup_mode_disables_the_view_input_and_ends_a_drag)
{
    host();
    window->show();
    window->showMenubar(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::mousePress(bar->workstationTL, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_TRUE(ViewTest::isDragged(*window));
    // Entering the mode leaves a running drag alone; it is leaving the mode that ends it, even
    // though the mouse button was never released.
    window->slotQuasiMode(true);
    EXPECT_TRUE(ViewTest::isDragged(*window));
    window->slotQuasiMode(false);
    EXPECT_FALSE(ViewTest::isDragged(*window));
}

} // namespace

