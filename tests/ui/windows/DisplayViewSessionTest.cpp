// The display view's session side: the initial resolution it asks the sender
// for, game mode, and the session's view seam. What the view sends through the session's keyboard and
// mouse channel: DisplayViewInputTest.cpp, against the test sender.

#include "ViewFixture.h"

#include "DialogDriver.h"
#include "Error.h"
#include "Exception.h"
#include "Globals.h"
#include "LogCapture.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <string>
#include <thread>
#include <vector>

using namespace ViewTest;
using Receiver::Keys::SessionWindowX;
using Receiver::Keys::SessionWindowY;

namespace {

class DisplayViewSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        view = makeSessionWithView(session);
        savedDialogs = Receiver::Globals::isShowGuiDialogs;
        Receiver::Globals::isShowGuiDialogs = true;
        n = session->getId();
        using ZyrUtilities::Property;
        table().addPerSessionProperty(Receiver::Keys::SessionIsPreferredResolutionEnabled, "0", n, Property::Bool);
        table().addPerSessionProperty(Receiver::Keys::SessionPreferredResolutionWidth, "0", n, Property::Int);
        table().addPerSessionProperty(Receiver::Keys::SessionPreferredResolutionHeight, "0", n, Property::Int);
        table().addPerSessionProperty(SessionWindowX, Receiver::Keys::UnsetWindowPosition, n, Property::Int);
        table().addPerSessionProperty(SessionWindowY, Receiver::Keys::UnsetWindowPosition, n, Property::Int);
    }

    void TearDown() override
    {
        Receiver::Globals::isShowGuiDialogs = savedDialogs;
        delete view;
        session.reset();
    }

    static Receiver::UserProperties& table() { return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance(); }
    std::string perSession(const char* templ) { return table().buildPerSessionPropertyName(templ, n); }
    int intSetting(const char* templ) { return table().getProperty(perSession(templ))->slotGetValueAsInt(); }

    SettingGuard settings;
    std::unique_ptr<ScriptedSession> session;
    Receiver::DisplayView* view = nullptr;
    // The user, who closes the catalogue's message boxes.
    TestSupport::DialogDriver user;
    bool savedDialogs = true;
    int n = 0;
};

struct SetupCase {
    const char* name;
    bool preferred;
    bool matching;
    bool refuse;
    bool senderKeepsHeight;  // accepts the width only
    int expectedWidth, expectedHeight;
    int expectedMessages;
    bool positionReset;
    bool loggedSuccess;  // "Resolution Change Succeeded!" at DEBUG
    // A size nobody chose: the preferred one unset (0 x 0), or no display to
    // match (DISPLAY unset). It is asked for as it is.
    bool unsetSize = false;
};

TEST_F(DisplayViewSession, setup_requests_the_preferred_or_the_receiver_resolution)
{
    const QSize screen = screenSize();
    const int screenWidth = screen.width(), screenHeight = screen.height();
    const SetupCase cases[] = {
        {"nothing asked", false, false, false, false, 800, 600, 0, false, false},
        {"preferred accepted", true, false, false, false, 1280, 1024, 0, false, true},
        {"preferred refused", true, true, true, false, 800, 600, 0, false, false},
        {"preferred width only", true, false, false, true, 800, 600, 0, false, true},
        {"matching accepted", false, true, false, false, screenWidth, screenHeight, 0, true, true},
        {"matching refused", false, true, true, false, 800, 600, 1, false, false},
        // The sender's own size stays in use, yet the request counts as done.
        {"matching width only", false, true, false, true, 800, 600, 0, true, true},
        {"unset preference refused", true, false, true, false, 800, 600, 0, false, false, true},
        {"unset preference taken", true, false, false, false, 0, 0, 0, false, true, true},
        {"nothing to match refused", false, true, true, false, 800, 600, 1, false, false, true},
        {"nothing to match taken", false, true, false, false, 0, 0, 0, true, true, true},
    };
    const QByteArray display = qgetenv("DISPLAY");
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingGuard local;
        local.set(perSession(Receiver::Keys::SessionIsPreferredResolutionEnabled), c.preferred ? "1" : "0");
        local.set(perSession(Receiver::Keys::SessionPreferredResolutionWidth), c.unsetSize ? "0" : "1280");
        local.set(perSession(Receiver::Keys::SessionPreferredResolutionHeight), c.unsetSize ? "0" : "1024");
        local.setKey(Receiver::Keys::IsMatchReceiverResolutionEnabled, c.matching ? "1" : "0");
        local.set(perSession(SessionWindowX), "40");
        local.set(perSession(SessionWindowY), "30");
        session->refuse = c.refuse;
        session->answer = c.senderKeepsHeight ? [](int&, int& h) { h = 600; } : std::function<void(int&, int&)>();
        const std::size_t messagesBefore = user.messages().size();
        session->requests = 0;

        // The model keeps its frame buffer when given no size at all.
        const QSize shown = c.expectedWidth > 0 ? QSize(c.expectedWidth, c.expectedHeight) : view->size();
        if (c.unsetSize && !c.preferred)
            qunsetenv("DISPLAY");  // the view opens the default display by this name

        TestSupport::LogCapture log(5);
        int width = 800, height = 600;
        view->setup(width, height);
        qputenv("DISPLAY", display);
        EXPECT_EQ(c.loggedSuccess, log.contains("DEBUG - DisplayView::Setup: Resolution Change Succeeded!"))
            << log.text();
        EXPECT_EQ(!c.loggedSuccess && (c.preferred || c.matching),
                  log.contains("ERROR - DisplayView::Setup: ResolutionChange Failed - Reverting to Width = 800, "
                               "Height = 600"))
            << log.text();
        EXPECT_EQ(c.expectedWidth, width);
        EXPECT_EQ(c.expectedHeight, height);
        EXPECT_EQ(shown.width(), session->getDisplayModel()->getDisplayWidth());
        // A message box is posted; shown (and closed by the user) once handled.
        QCoreApplication::sendPostedEvents();
        const std::vector<int> messages = user.messages();
        EXPECT_EQ(c.expectedMessages, int(messages.size() - messagesBefore));
        if (c.expectedMessages) {
            EXPECT_EQ(Receiver::Error::ResolutionNotMatched, messages.back());
        }
        EXPECT_EQ(c.positionReset ? 0 : 40, intSetting(SessionWindowX));
        EXPECT_EQ(c.positionReset ? 0 : 30, intSetting(SessionWindowY));
        EXPECT_EQ(c.preferred || c.matching ? 1 : 0, session->requests);
        if (c.preferred) {
            EXPECT_EQ(40, session->requestedX);
        }
        if (c.unsetSize) {
            EXPECT_EQ(0, session->requestedWidth);
            EXPECT_EQ(0, session->requestedHeight);
        }
        processEvents();
        EXPECT_EQ(shown, view->size());
    }
}

// A per-session setting given before its session exists (the command line, the
// configuration file) is made as text and keeps its text when the session adds
// it: a preferred width that is no number reads as none, and the set-up goes on.
TEST_F(DisplayViewSession, a_preferred_size_given_as_text_before_its_session_reads_as_none)
{
    const int next = n + 1; // the number the next session takes
    using Receiver::UserProperties;
    const auto nameOf = [&](const char* templ) { return table().buildPerSessionPropertyName(templ, next); };
    ASSERT_TRUE(table().setProperty(nameOf(Receiver::Keys::SessionIsPreferredResolutionEnabled), "1"));
    ASSERT_TRUE(table().setProperty(nameOf(Receiver::Keys::SessionPreferredResolutionWidth), "wide"));
    ASSERT_TRUE(table().setProperty(nameOf(Receiver::Keys::SessionPreferredResolutionHeight), "768"));
    std::unique_ptr<ScriptedSession> second;
    Receiver::DisplayView* secondView = makeSessionWithView(second);
    ASSERT_EQ(next, second->getId());
    using ZyrUtilities::Property;
    table().addPerSessionProperty(Receiver::Keys::SessionPreferredResolutionWidth, "0", next, Property::Int);
    table().addPerSessionProperty(Receiver::Keys::SessionPreferredResolutionHeight, "0", next, Property::Int);
    ASSERT_EQ("wide", table().getProperty(nameOf(Receiver::Keys::SessionPreferredResolutionWidth))->slotGetValue());

    int width = 800, height = 600;
    EXPECT_NO_THROW(secondView->setup(width, height));
    EXPECT_EQ(1, second->requests);
    EXPECT_EQ(0, second->requestedWidth) << "no number: none";
    EXPECT_EQ(768, second->requestedHeight);
    delete secondView;
    second.reset();
}

TEST_F(DisplayViewSession, game_mode_is_never_entered_and_says_so)
{
    TestSupport::LogCapture log(2);
    settings.setKey(Receiver::Keys::HotkeysIsGameModeEnabled, "1");
    view->toggleGameMode();
    view->toggleGameMode();
    int lines = 0;
    for (const std::string& line : log.lines())
        lines += line.find("DisplayView::toggleGameMode: game mode not supported on sender") != std::string::npos;
    EXPECT_EQ(2, lines);
}

// The seam: a session gets its view from the installed factory, a real view
// widget named as the session was made ("ReceiverSession"), whose position is
// the session's and which the session deletes when no window adopted it. With
// no factory installed no session can be made.
TEST(DisplayViewFactorySeam, sessions_get_the_installed_view_under_their_own_name)
{
    REQUIRE_X_DISPLAY();
    QPointer<QWidget> widget;
    {
        Receiver::DisplayViewFactory views;
        Receiver::IDisplayViewFactory::install(&views);
        ScriptedSession session;
        Receiver::IDisplayViewFactory::install(nullptr);
        EXPECT_THROW({ ScriptedSession unviewed; }, ZyrUtilities::Exception);
        Receiver::IDisplayViewFactory::install(&windowViews());
        widget = session.getDisplayViewWidget();
        ASSERT_NE(nullptr, qobject_cast<Receiver::DisplayView*>(widget.data()));
        EXPECT_EQ(QStringLiteral("ReceiverSession"), widget->objectName());
        EXPECT_EQ(QString(), session.objectName());
        // The session's position is the view's within its parent, on the GUI
        // thread and on the automation's Ice threads.
        const auto fromAnotherThread = [&session] {
            QPoint position;
            std::thread([&] { position = QPoint(session.x(), session.y()); }).join();
            return position;
        };
        QWidget parent;
        widget->setParent(&parent);
        // Moved while it is hidden, in a window not yet shown (Qt reports no
        // move then), the view is in its new place for every thread.
        widget->move(7, 8);
        EXPECT_EQ(QPoint(7, 8), QPoint(session.x(), session.y()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return fromAnotherThread() == QPoint(7, 8); }, 10000))
            << "still at " << fromAnotherThread().x() << "," << fromAnotherThread().y();
        EXPECT_FALSE(widget->isVisible());
        parent.show();
        widget->show();
        widget->move(12, 34);
        EXPECT_EQ(QPoint(12, 34), fromAnotherThread());
        // A move while hidden counts once the view shows again.
        widget->hide();
        widget->move(5, 6);
        widget->show();
        EXPECT_EQ(QPoint(5, 6), fromAnotherThread());
        widget->setParent(nullptr);
    }
    EXPECT_TRUE(widget.isNull()) << "an unadopted view goes with its session";
}

} // namespace
