// End to end on loopback: a real session connected to the test sender draws the
// sender's RAW frames into its view's X window, and follows the sender's
// resolution change, as the session window shows it.

#include "ViewFixture.h"

#include "DisplayViewWindow.h"
#include "DisplayViewStandIn.h"
#include "StubDirector.h"
#include "SessionFixture.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <QMutexLocker>
#include <QTest>

using namespace ViewTest;

namespace {

// True once every probe point of the window shows the frame buffer's pixel.
bool windowShowsFrame(Receiver::DisplayView& view, Receiver::DisplayModel& model)
{
    const QSize size = view.getFrameBufferSize();
    for (const QPoint& p : {QPoint(1, 1), QPoint(size.width() / 2, size.height() / 3),
                            QPoint(size.width() - 2, size.height() - 2)}) {
        if (windowPixel(view.winId(), p.x(), p.y()) != framePixel(model, p.x(), p.y()))
            return false;
    }
    return true;
}

TEST(DisplayViewSender, raw_frames_and_a_resolution_change_reach_the_window)
{
    REQUIRE_X_DISPLAY();
    std::unique_ptr<TestPeer::TestSender> sender = SessionTest::startSender();
    Receiver::DisplayViewFactory views;
    Receiver::IDisplayViewFactory::install(&views);
    auto session = std::make_unique<SessionTest::LinkedSession>();
    Receiver::IDisplayViewFactory::install(&SessionTest::standInViews());
    auto* view = static_cast<Receiver::DisplayView*>(session->getDisplayViewWidget());
    ViewTest::StubDirector director;
    auto window = std::make_unique<Receiver::DisplayViewWindow>(director);
    window->setDisplayViewWidget(view);
    QObject::connect(session->getDisplayModel(), &Receiver::DisplayModel::signalResolutionModified, window.get(),
                     &Receiver::DisplayViewWindow::slotResolutionModified, Qt::DirectConnection);
    SessionTest::connectTo(*session, *sender);
    keepContents(window->winId());
    window->connected("127.0.0.1");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Receiver::DisplayModel& model = *session->getDisplayModel();

    sender->pushPatternFrame();
    EXPECT_TRUE(SessionTest::waitUntil([&] { return windowShowsFrame(*view, model); }));

    sender->changeResolution(640, 400);
    sender->pushPatternFrame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(640, 400); }, 5000));
    EXPECT_EQ(QSize(640, 400), view->size());
    sender->pushPatternFrame();
    EXPECT_TRUE(SessionTest::waitUntil([&] { return windowShowsFrame(*view, model); }));

    session->disconnect(DisconnectByReceiver);
    window.reset();
    session.reset();
    sender->stop();
}

} // namespace
