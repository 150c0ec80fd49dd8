// The UI director against the loopback test sender: sessions in their real
// windows and views, connecting one or all, the report of each failure and
// disconnect, the teardown order, and the statistics rates.
#include "DirectorFixture.h"
#include "StatusWidget.h"

#include "ConnectionFailureException.h"
#include "CSlot.h"
#include "AudioSession.h"
#include "SenderClipboardDevice.h"
#include "SenderDeviceFactory.h"
#include "SenderKeybdMouseDevice.h"
#include "DisplayView.h"
#include "DisplayViewMenubar.h"
#include "ViewFixture.h"
#include "DisplayViewWindow.h"
#include "Error.h"
#include "Globals.h"
#include "IReceiverSession.h"
#include "TrafficRates.h"
#include "XvfbGuard.h"

#include <QLabel>

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace DirectorTest {
namespace {

using Receiver::IReceiverSession;
using TestPeer::SenderScript;

using DirectorStructure = DirectorFixture;

// Session ids are compared with the first session's id, not with fixed numbers, so the rule
// checked is that ids rise by one in list order, wherever they start. The empty director comes
// first to show how the two look-ups by number differ: one answers with a text, the other throws.
TEST_F(DirectorStructure, keeps_sessions_and_windows_by_ascending_number)
{
    REQUIRE_X_DISPLAY();
    Receiver::UIDirector& empty = makeDirector(0);
    EXPECT_TRUE(empty.getSessions().empty());
    EXPECT_EQ(empty.sessionHostname(0), "Invalid session");
    // The try block is used in place of EXPECT_THROW so that the message can be compared as well
    // as the type. If getSession returns, ADD_FAILURE records that.
    try {
        empty.getSession(0);
        ADD_FAILURE() << "no exception";
    } catch (const ZyrUtilities::Exception& e) {
        EXPECT_STREQ(e.what(), "UIDirector::getSession: Session not found.");
    }
    // The fixture keeps one director at a time in m_director, so the empty one goes before the
    // next is made. The reference empty is dangling from here on.
    destroyDirector();

    Receiver::UIDirector& director = makeDirector(3);
    const auto sessions = director.getSessions();
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(director.countAllSessions(), 3);
    for (std::size_t i = 1; i < sessions.size(); ++i)
        EXPECT_EQ(sessions[i]->getId(), sessions[0]->getId() + static_cast<int>(i));
    for (IReceiverSession* session : sessions) {
        Receiver::DisplayViewWindow* window = director.getDisplayViewWindow(session->getId());
        ASSERT_NE(window, nullptr);
        // The window hosts the session's own view; nothing is shown before a connect.
        ASSERT_NE(window->getDisplayView(), nullptr);
        EXPECT_EQ(window->getDisplayView(), session->getDisplayViewWidget());
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(director.isConnected(window->getDisplayView()));
        EXPECT_EQ(director.sessionHostname(session->getId()), "");
    }
    // One past the last id is the nearest number without a session. The window look-up throws for
    // it, so callers never have to tell a missing session by a null window.
    EXPECT_THROW(director.getDisplayViewWindow(sessions.back()->getId() + 1), ZyrUtilities::Exception);
}

using DirectorConnect = DirectorFixture;

TEST_F(DirectorConnect, connects_every_directory_host_shows_its_window_and_applies_the_experience_settings)
{
    REQUIRE_X_DISPLAY();
    set("Experience.Mode", "AdjustImageQuality");
    set("Experience.MinImageQuality", "40");
    set("ImageCodec.Quality", "80");
    SenderScript small;
    small.width = 320;
    small.height = 200;
    TestPeer::TestSender& first = startSender(small);
    TestPeer::TestSender& second = startSender(small);
    Receiver::UIDirector& director = makeDirector(2);
    // Making the director has already changed the panel's widgets. Dropping those records leaves
    // only what setHostnames causes, so the count of 2 means one refill of two items.
    panelWidgets().clearChanges();
    director.setHostnames({hostOf(first), hostOf(second)});
    // Only the host names refill the USB list (one item per session), once:
    // USB redirection is not supported here.
    EXPECT_EQ(2, int(panelWidgets().changes().filter("selectSenderCB items added").size()))
        << panelWidgets().changes().join(' ').toStdString();
    director.connectAll();
    const auto sessions = director.getSessions();
    // The connects finish only while events are pumped. This is an ASSERT because the loop below
    // reads windows that would tell nothing about a session that did not connect.
    ASSERT_TRUE(pumpUntil([&] { return director.countActiveSessions() == 2; }));
    // The order is that of the names given to setHostnames: sessions[i] must have connected to
    // senders[i], which the title and the toolbar label then confirm.
    TestPeer::TestSender* senders[] = {&first, &second};
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        Receiver::DisplayViewWindow* window = director.getDisplayViewWindow(sessions[i]->getId());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle().toStdString(), hostOf(*senders[i]));
        EXPECT_EQ(ViewTest::toolbarOf(*window)->workstationTL->text().toStdString(), hostOf(*senders[i]));
        EXPECT_TRUE(director.isConnected(window->getDisplayView()));
        // The window follows the sender's display size through the session's model.
        EXPECT_TRUE(pumpUntil([&] { return window->size() == QSize(320, 200); })) << window->size().width();
    }
    // Only the second sender changes its size, and only after the connect, so this checks that
    // later size changes reach the window too, not just the first size.
    senders[1]->changeResolution(400, 300);
    Receiver::DisplayViewWindow* resized = director.getDisplayViewWindow(sessions[1]->getId());
    EXPECT_TRUE(pumpUntil([&] { return resized->size() == QSize(400, 300); })) << resized->size().width();
    // Waiting for the Display.setExperienceMode call guards the two plain reads after it; read
    // earlier, the sender's settings could still hold what it started with.
    for (TestPeer::TestSender* sender : senders) {
        // The test sender's frames are RAW, a lossless codec: such a session keeps
        // the fixed-quality mode whatever the setting says.
        EXPECT_TRUE(pumpUntil([&] { return sender->log().count("Display.setExperienceMode") > 0; }));
        EXPECT_EQ(sender->settings().experienceMode, Sender::FixedImageQuality);
        EXPECT_EQ(sender->settings().minimumImageQuality, 40);
        // The quality goes oneway: the sender may take it after the later calls.
        EXPECT_TRUE(pumpUntil([&] { return sender->settings().qualityFactor == 80; }))
            << sender->settings().qualityFactor;
    }
    ASSERT_TRUE(pumpUntil([&] { return has(statusTexts(), "Connected "); }));
    EXPECT_TRUE(has(statusTexts(), "Connecting to " + hostOf(first)));
    EXPECT_TRUE(has(statusTexts(), "Connecting to " + hostOf(second)));
    Receiver::VrxMainUI& panel = controlPanel();
    EXPECT_TRUE(panel.disconnectPB->isEnabled());
    EXPECT_FALSE(panel.connectPB->isEnabled());
    EXPECT_FALSE(busyShown(panel));

    // After the disconnect the two buttons must have changed places: connect is enabled again and
    // disconnect is not, the reverse of the state checked just above.
    director.disconnectAll();
    ASSERT_TRUE(pumpUntil([&] { return has(statusTexts(), "Disconnected from 127.0.0.1"); }));
    EXPECT_TRUE(has(statusTexts(), "Disconnecting from 127.0.0.1"));
    EXPECT_FALSE(director.getDisplayViewWindow(sessions[0]->getId())->isVisible());
    EXPECT_TRUE(panel.connectPB->isEnabled());
    EXPECT_FALSE(panel.disconnectPB->isEnabled());
}

// Three connects to the same host are tried. The second follows the first with no events pumped
// between them, so it meets a connect in progress and is refused with a warning. The third meets a
// finished connection and must leave no trace.
TEST_F(DirectorConnect, refuses_a_second_connect_while_connecting_and_ignores_the_host_it_is_connected_to)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender();
    Receiver::UIDirector& director = makeDirector(1, Mode::Plain);
    director.connectToSender(hostOf(sender));
    director.connectToSender(hostOf(sender));
    EXPECT_TRUE(m_log.contains("WARN  - UIDirector::slotConnectToSender: Connection failed."));
    IReceiverSession& session = *director.getSessions()[0];
    // Both flags are awaited so that the third call meets a settled connection and not the refusal
    // tested above.
    ASSERT_TRUE(pumpUntil([&] { return session.isConnected() && !session.isConnecting(); }));
    const std::size_t texts = statusTexts().size();
    director.connectToSender(session, hostOf(sender));
    // The condition never holds, so this just runs the event loop for 50 ms. An unwanted status
    // text gets that long to arrive before the count is compared.
    pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(statusTexts().size(), texts);
    EXPECT_TRUE(session.isConnected());
}

// The enterprise directory logs in again before connect-all connects; a log-in
// that fails (here: no enterprise service to ask) ends it there, with nothing
// connected and nothing said by the director (the directory logs its failure).
TEST_F(DirectorConnect, a_failed_directory_log_in_ends_connect_all_at_once_without_a_word)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender();
    Receiver::UIDirector& director = makeDirector(1);
    director.setHostnames({hostOf(sender)});
    // The receiver kind is switched after the director is made and has its host names, so both of
    // those steps ran under the earlier values and connectAll is the first director call here to
    // run as enterprise.
    Receiver::Globals::isTraderReceiver = false;
    Receiver::Globals::isEnterpriseReceiver = true;
    // The two counts mark where the texts and the log stand before the call; only what connectAll
    // adds is judged. No events are pumped after it, so the outcome must be there when it returns.
    const std::size_t texts = statusTexts().size();
    const std::size_t lines = m_log.lines().size();
    director.connectAll();
    IReceiverSession& session = *director.getSessions()[0];
    EXPECT_FALSE(session.isConnecting() || session.isConnected());
    EXPECT_EQ(statusTexts().size(), texts);
    // What is said comes from the directory alone.
    const std::vector<std::string> said = m_log.lines();
    // Without at least one new line the loop below would pass having checked nothing, and
    // said.back() could be an older line or, with an empty log, undefined.
    ASSERT_GT(said.size(), lines) << m_log.text();
    for (std::size_t i = lines; i < said.size(); ++i)
        EXPECT_NE(said[i].find(" - EsDirectory::"), std::string::npos) << said[i];
    EXPECT_NE(said.back().find("ERROR - EsDirectory::createSessionProxy: Could not obtain an ES Session proxy"),
              std::string::npos)
        << said.back();
    // An empty call log shows that connect-all stopped before any request went to the host, not
    // merely that a connection failed.
    EXPECT_TRUE(sender.log().calls().empty());
}

// One way for a connect to fail and what the user then sees. The script function changes a default
// SenderScript before the sender starts; message is the number of the expected box, a negative
// number meaning that no box is expected.
struct FailureCase
{
    const char* name;
    std::function<void(SenderScript&)> script;
    bool reachable; // connect to the sender (else to a port nobody listens on)
    const char* status;
    int message;
};

class DirectorFailure : public DirectorFixture, public ::testing::WithParamInterface<FailureCase>
{
};

// A sender is started for every row, even the unreachable one, whose connect goes to port 1
// instead. The checks are the same for all rows: text, box, no connection, no window and no busy
// state left.
TEST_P(DirectorFailure, shows_its_status_text_and_message_and_stops_the_busy_state)
{
    REQUIRE_X_DISPLAY();
    SenderScript script;
    GetParam().script(script);
    TestPeer::TestSender& sender = startSender(script);
    Receiver::UIDirector& director = makeDirector(1, Mode::Plain);
    CatalogueBoxes boxes;
    director.connectToSender(GetParam().reachable ? hostOf(sender) : std::string("127.0.0.1:1"));
    IReceiverSession& session = *director.getSessions()[0];
    // The end of the connect and its status text are awaited together, so the test does not depend
    // on which of them comes first.
    ASSERT_TRUE(pumpUntil([&] { return !session.isConnecting() && has(statusTexts(), GetParam().status); }))
        << m_log.text();
    // The result is dropped on purpose: if the busy state lasts past the wait, the EXPECT on the
    // next line reports it.
    pumpUntil([&] { return !busyShown(controlPanel()); });
    EXPECT_FALSE(busyShown(controlPanel()));
    EXPECT_FALSE(session.isConnected());
    EXPECT_FALSE(director.getDisplayViewWindow(session.getId())->isVisible());
    // The number becomes a list, so 24 gives {24} and a negative number gives an empty list.
    // Comparing whole lists also catches a second box, which a check for the expected number alone
    // would miss.
    const std::vector<int> expected =
        GetParam().message >= 0 ? std::vector<int>{GetParam().message} : std::vector<int>{};
    // Waits for the box expected, then a while for any beyond it.
    EXPECT_TRUE(pumpUntil([&] { return boxes.ids().size() >= expected.size(); }));
    boxes.settle();
    EXPECT_EQ(boxes.ids(), expected);
}

// The same LogonDenied status appears in two rows and must give different results by the step it
// strikes: box 2 when authenticateAnonymous returns it, box 6 when Authorize does. The names
// become part of the test names, where gtest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DirectorFailure,
    ::testing::Values(
        FailureCase{"nobody_listening", [](SenderScript&) {}, false, "Unable to Connect to Sender", 1},
        FailureCase{"console_taken",
                    [](SenderScript& s) { s.statusOverrides["OpenContext"] = SecurityNS::RaskConsoleEnabled; }, true,
                    "Unable to Connect to Sender (Rask Console Enabled)", 24},
        FailureCase{"logon_denied",
                    [](SenderScript& s) { s.statusOverrides["authenticateAnonymous"] = SecurityNS::LogonDenied; },
                    true, "Authentication Failed", 2},
        FailureCase{"not_authorized",
                    [](SenderScript& s) { s.statusOverrides["Authorize"] = SecurityNS::LogonDenied; }, true,
                    "Authorization Failed", 6}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

class DirectorDisconnect : public DirectorFixture
{
protected:
    // A plain-mode director whose one session is connected to sender.
    IReceiverSession& connectPlain(TestPeer::TestSender& sender)
    {
        makeDirector(1, Mode::Plain).connectToSender(hostOf(sender));
        IReceiverSession& session = *m_director->getSessions()[0];
        // This has to be an EXPECT: the ASSERT macros leave the function with a plain return,
        // which does not compile in one that returns a reference. A test therefore goes on even if
        // the connect failed here.
        EXPECT_TRUE(pumpUntil([&] { return session.isConnected(); }));
        return session;
    }
};

// The warning is put up first and the sender then disconnects, so the test can see that the tint
// does not outlive the connection. The window is hidden by then, which is why it is shown again
// for the last pixel check.
TEST_F(DirectorDisconnect, a_sender_disconnect_hides_the_window_drops_the_warning_and_shows_no_message)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender();
    IReceiverSession& session = connectPlain(sender);
    CatalogueBoxes boxes;
    Receiver::UIDirector& director = *m_director;
    Receiver::DisplayViewWindow& window = *director.getDisplayViewWindow(session.getId());
    Receiver::DisplayView& view = *window.getDisplayView();
    // The pixel checks below read the real window on the display, which has nothing to read until
    // it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ViewTest::keepContents(window.winId());
    // The window shows a pixel of the frame buffer other than it holds: the
    // warning's tint over it.
    const auto tinted = [&] {
        // One point of the window is compared with the same point of the frame buffer, not with a
        // fixed colour, so the check holds whatever picture the sender supplies.
        return ViewTest::windowPixel(view.winId(), 5, 5) != ViewTest::framePixel(*session.getDisplayModel(), 5, 5);
    };
    // The plain frame must be seen first. A window not yet painted also differs from the frame
    // buffer, and would pass for a tinted one in the wait after the warning.
    ASSERT_TRUE(pumpUntil([&] { return !tinted(); })) << "the window shows the frame";
    // The warning is raised from a thread other than the GUI's. Joining it makes sure the emit is
    // over; the pump that follows lets the GUI thread handle and paint it.
    std::thread status([&] { emit session.signalConnectionWarning(session); });
    status.join();
    ASSERT_TRUE(pumpUntil(tinted)) << "the warning shows";
    sender.receiver().pushDisconnect();
    ASSERT_TRUE(pumpUntil([&] { return has(statusTexts(), "Disconnected from 127.0.0.1"); }));
    EXPECT_TRUE(has(statusTexts(), "Disconnecting from 127.0.0.1"));
    EXPECT_FALSE(window.isVisible());
    // Shown again, the window draws the frame buffer as it is.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // repaint draws before it returns, unlike update, so the pixel can be read on the next line
    // without pumping events.
    view.repaint();
    EXPECT_FALSE(tinted()) << "the warning is gone";
    EXPECT_TRUE(controlPanel().connectPB->isEnabled());
    EXPECT_FALSE(controlPanel().disconnectPB->isEnabled());
    boxes.settle();
    EXPECT_EQ(boxes.ids(), std::vector<int>{});
}

// The error is reported twice for one lost connection. The reason must reach the listener, and the
// user must see a single box however often the error is raised.
TEST_F(DirectorDisconnect, a_connection_error_disconnects_once_with_the_lost_message)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender();
    IReceiverSession& session = connectPlain(sender);
    CatalogueBoxes boxes;
    // The value -1 marks that no disconnect has been reported yet; the slot writes the real reason
    // through the pointer held by the listener.
    int reason = -1;
    struct Listener
    {
        int* reason;
        void onDisconnected(EmbeddedDisconnectReason r) { *reason = r; }
    } listener{&reason};
    ZyrUtils::CSlot<Listener, EmbeddedDisconnectReason> slot(&listener, &Listener::onDisconnected);
    ZyrUtils::Connect(session.m_disconnectedSignal, slot);
    // In the second round the session is already disconnected, so the wait is met at once. The 50
    // ms of pumping after the loop is what gives the second report time to show any effect.
    for (int i = 0; i < 2; ++i) {
        std::thread status([&] { emit session.signalConnectionError(session); });
        status.join();
        ASSERT_TRUE(pumpUntil([&] { return !session.isConnected(); }));
    }
    pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(reason, DisconnectNetworkTimeout);
    boxes.settle();
    EXPECT_EQ(boxes.ids(), std::vector<int>{Receiver::Error::ConnectionLost});
}

// Each event adds a word to one list, which then shows the order. The handlers write to a local
// variable, so the director must be destroyed inside the test body, while the list still exists.
TEST_F(DirectorDisconnect, the_director_stops_its_sessions_before_their_windows_go)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender();
    IReceiverSession& session = connectPlain(sender);
    Receiver::UIDirector& director = *m_director;
    std::vector<std::string> order;
    QObject::connect(&session, &IReceiverSession::signalDisconnected, [&](IReceiverSession&) {
        order.push_back("disconnected");
    });
    Receiver::DisplayViewWindow* window = director.getDisplayViewWindow(session.getId());
    QObject::connect(window, &QObject::destroyed, [&] { order.push_back("window gone"); });
    // The window owns the view it hosts: the view goes with it, once (the session
    // must not delete it again).
    QObject::connect(window->getDisplayView(), &QObject::destroyed, [&] { order.push_back("view gone"); });
    destroyDirector();
    // Exactly three entries mean that each event came once; a second disconnect report would show
    // up here. It also makes order[0] and the sort from the second entry valid.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], "disconnected");
    // Only the disconnect has a fixed place, the first. Whether the view or the window reports its
    // end earlier is left open, so the last two are sorted before the comparison.
    std::sort(order.begin() + 1, order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"disconnected", "view gone", "window gone"}));
    // The sender may log the closing call a little after destroyDirector returns, hence a wait and
    // not a plain count.
    EXPECT_TRUE(sender.log().waitFor("Security.CloseContext"));
}

// One combination of the session's clipboard setting and the sender's answer. clipboardMade is the
// result expected on both sides: a clipboard device at the sender and an entry in the director's
// table.
struct ChannelCase
{
    const char* name;
    std::function<void(SenderScript&)> script;
    bool sessionClipboard; // Session.<n>.Clipboard.IsEnabled
    bool clipboardMade;
    const char* logLine;
};

class DirectorChannels : public DirectorFixture, public ::testing::WithParamInterface<ChannelCase>
{
};

TEST_P(DirectorChannels, a_connected_session_gets_the_channels_the_settings_and_the_sender_allow)
{
    REQUIRE_X_DISPLAY();
    SenderScript script;
    GetParam().script(script);
    TestPeer::TestSender& sender = startSender(script);
    Receiver::UIDirector& director = makeDirector(1, Mode::Plain);
    // The session is fetched before the settings are written because its id is part of the
    // per-session key. Both settings must be in place before the connect, which is when the
    // channels are made.
    IReceiverSession& session = *director.getSessions()[0];
    CatalogueBoxes boxes;
    set("Clipboard.IsEnabled", "1");
    set("Session." + std::to_string(session.getId()) + ".Clipboard.IsEnabled", GetParam().sessionClipboard ? "1" : "0");
    director.connectToSender(hostOf(sender));
    ASSERT_TRUE(pumpUntil([&] { return session.isConnected() && !session.isConnecting(); }));
    // Keyboard and mouse are expected in every row: a clipboard that is switched off or refused
    // must not cost the session its other devices.
    EXPECT_TRUE(sender.deviceFactory()->latest<TestPeer::SenderKeybdMouseDevice>());
    EXPECT_EQ(static_cast<bool>(sender.deviceFactory()->latest<TestPeer::SenderClipboardDevice>()),
              GetParam().clipboardMade);
    EXPECT_EQ(director.clipboardSessions().count(session.getId()), GetParam().clipboardMade ? 1u : 0u);
    if (*GetParam().logLine) {
        EXPECT_TRUE(m_log.contains(GetParam().logLine)) << m_log.text();
    }
    boxes.settle();
    // A refused clipboard is not an error for the user: the session stays up, the log has the line
    // and no box appears.
    EXPECT_EQ(boxes.ids(), std::vector<int>{});
}

// The global clipboard setting is on in all rows. The second row switches it off for the session
// alone; the third allows it on the receiver's side and has the sender refuse with an exception.
INSTANTIATE_TEST_SUITE_P(
    Table, DirectorChannels,
    ::testing::Values(ChannelCase{"all_allowed", [](SenderScript&) {}, true, true, ""},
                      ChannelCase{"clipboard_off_for_the_session", [](SenderScript&) {}, false, false, ""},
                      ChannelCase{"clipboard_refused",
                                  [](SenderScript& s) {
                                      s.deviceRefusals["createClipboardDevice"] =
                                          TestPeer::DeviceRefusal::SessionAuthorizeException;
                                  },
                                  true, false,
                                  "DEBUG - UIDirector::createClipboardSession: Clipboard session not authorized!"}),
    [](const ::testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.name); });

// The director keeps pointers to the session's audio, microphone and clipboard
// wrappers; the session deletes them inside its disconnect or reconnect, well
// before the disconnect report reaches the director.
class DirectorChannelTables : public DirectorFixture
{
protected:
    // Any one of the three tables is enough for true, so a false answer proves that the number is
    // gone from all of them.
    static bool holds(Receiver::UIDirector& director, int number)
    {
        return director.clipboardSessions().count(number) || director.audioSessions().count(number) ||
               director.micSessions().count(number);
    }
    // The session connected through the director, with its clipboard in the
    // tables (and its audio, where a JACK server answers).
    void connectOne(IReceiverSession& session, TestPeer::TestSender& sender)
    {
        m_director->connectToSender(session, hostOf(sender));
        // A failed ASSERT leaves only this helper, not the test that called it. Callers that must
        // stop then wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(pumpUntil([&] { return session.isConnected() && !session.isConnecting(); })) << m_log.text();
        ASSERT_EQ(m_director->clipboardSessions().count(session.getId()), 1u);
    }
    // Two sessions: the first connected to m_first, the second's connect to
    // m_second started and not yet handled (nothing pumped since).
    void connectFirstThenStartSecond()
    {
        makeDirector(2);
        const auto sessions = m_director->getSessions();
        m_going = sessions[0];
        m_coming = sessions[1];
        connectOne(*m_going, m_first);
        m_director->connectToSender(*m_coming, hostOf(m_second));
    }

    // The senders start while the fixture is constructed, after its base class and before the test
    // body, so both are running in every test of this class, including the one that uses only the
    // first.
    TestPeer::TestSender& m_first = startSender();
    TestPeer::TestSender& m_second = startSender();
    // Both pointers stay null until connectFirstThenStartSecond sets them; a test that makes its
    // own director must not use them.
    IReceiverSession* m_going = nullptr;
    IReceiverSession* m_coming = nullptr;
};

TEST_F(DirectorChannelTables, let_go_of_a_sessions_channels_when_it_disconnects_while_another_connects)
{
    REQUIRE_X_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(connectFirstThenStartSecond());
    Receiver::UIDirector& director = *m_director;
    // The second's connect report applies the clipboard settings to every
    // clipboard in the table.
    m_going->disconnect(DisconnectByReceiver);
    // No events have been pumped since the disconnect, so the entries must be gone by the time it
    // returns. One left behind would point to a deleted wrapper when the second session's connect
    // report goes through the table.
    EXPECT_FALSE(holds(director, m_going->getId()));

    ASSERT_TRUE(pumpUntil([&] { return m_coming->isConnected() && !m_coming->isConnecting(); })) << m_log.text();
    // Checked again because the second connect has now been handled, and it must not bring the
    // first session's entries back.
    EXPECT_FALSE(holds(director, m_going->getId()));
    EXPECT_EQ(director.clipboardSessions().count(m_coming->getId()), 1u);
    // This call at the second sender is the evidence that the clipboard settings really were
    // applied, so the test did go through the table.
    EXPECT_TRUE(m_second.log().waitFor("Clipboard.setClipboardFormatFilterString"));
}

TEST_F(DirectorChannelTables, the_shutdown_step_also_stops_a_session_still_connecting)
{
    REQUIRE_X_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(connectFirstThenStartSecond());
    m_director->endAllSessions();
    // No pumping comes between endAllSessions and these checks: the connected session and the one
    // still connecting must both be stopped when it returns.
    for (IReceiverSession* session : {m_going, m_coming}) {
        EXPECT_FALSE(session->isConnected());
        EXPECT_FALSE(session->isConnecting());
        EXPECT_FALSE(holds(*m_director, session->getId()));
    }
    // Nothing of the stopped connect comes up later.
    pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(m_coming->isConnected());
    // A count of zero shows that the stopped connect never got as far as asking its sender for a
    // keyboard and mouse device.
    EXPECT_EQ(m_second.log().count("DeviceFactory.createKeybdMouseDevice"), 0u);
    EXPECT_TRUE(m_first.log().waitFor("Security.CloseContext"));
}

TEST_F(DirectorChannelTables, let_go_of_a_sessions_channels_when_its_sender_asks_for_a_reconnect)
{
    REQUIRE_X_DISPLAY();
    Receiver::UIDirector& director = makeDirector(1);
    IReceiverSession& session = *director.getSessions()[0];
    connectOne(session, m_first);

    // The reconnect drops the link without a disconnect report and waits for a
    // new sender instance; the channels are gone meanwhile.
    m_first.receiver().pushReconnect("again");
    // The link drops only when the pushed request is handled, so the test pumps until then; the
    // tables must be empty as soon as the session is no longer connected.
    ASSERT_TRUE(pumpUntil([&] { return !session.isConnected(); }));
    EXPECT_FALSE(holds(director, session.getId()));
}

// The GUI thread asks the sender for each channel of a new connection. A
// sender that has stopped answering one of those requests must not hold it
// for good: the request gives up after the link's time-out
// (Network.Timeout.Error) and the channels after it are made meanwhile.
struct HeldCase
{
    const char* name;
    const char* held;      // the sender's operation whose answer it holds back
    bool needsAudio;       // made only where a JACK server answers
    const char* madeAfter; // what the sender is asked next
};

class DirectorHeldAnswer : public DirectorFixture, public ::testing::WithParamInterface<HeldCase>
{
};

// The sender holds back one answer and the test watches whether the next channel is still
// requested. A helper thread frees the answer after 25 seconds, and the released flag tells a
// receiver that gave up by itself from one that had to be freed.
TEST_P(DirectorHeldAnswer, the_gui_thread_gives_up_on_a_channel_request_after_the_time_out)
{
    REQUIRE_X_DISPLAY();
    if (GetParam().needsAudio && !Receiver::AudioSession::isSupported())
        GTEST_SKIP() << "no JACK server answers";
    set("Network.Timeout.Error", "3000");
    SenderScript script;
    script.heldOperations = {GetParam().held};
    TestPeer::TestSender& sender = startSender(script);
    Receiver::UIDirector& director = makeDirector(1, Mode::Plain);
    IReceiverSession& session = *director.getSessions()[0];

    // A receiver that would wait for good is let go on in the end, so that the
    // test ends either way.
    std::mutex mutex;
    // finished is shared under the mutex, for the condition variable. released is atomic because
    // the test thread reads it without taking the lock.
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // With the condition passed in, a notify sent before this thread starts to wait is not
        // lost, and a wake-up without cause does not end the wait early.
        done.wait_for(lock, std::chrono::seconds(25), [&] { return finished; });
        // Set before the held operations are cleared. The other way round, a request freed by the
        // clearing could be seen while released was still false and count as given up in time.
        released = true;
        sender.updateScript([](SenderScript& s) { s.heldOperations.clear(); });
    });
    // From the thread's start to its join the test uses no ASSERT: returning early would destroy a
    // thread not yet joined, which ends the whole program.
    director.connectToSender(hostOf(sender));
    const bool madeAfter = pumpUntil(
        [&] { return session.isConnected() && sender.log().count(GetParam().madeAfter) > 0; },
        std::chrono::seconds(25));
    // Read before finished is set, since the releaser sets released on its normal way out too.
    // Read after the join it would be true in every run.
    const bool whileHeld = !released;
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_all();
    releaser.join();

    EXPECT_TRUE(madeAfter) << m_log.text();
    EXPECT_TRUE(whileHeld) << "the GUI thread waited for the held answer";
    // Exactly one held request means that the row's operation was really reached, and that it was
    // not sent again after the time-out.
    EXPECT_EQ(sender.log().count(std::string("Held.") + GetParam().held), 1u);
    // Giving up on one channel must cost only that channel; the session itself stays connected.
    EXPECT_TRUE(session.isConnected());
}

// Each row names a later request than the held one. Holding the speaker must not stop the keyboard
// and mouse device, and holding either the keyboard device or the mouse mode query must not stop
// the clipboard.
INSTANTIATE_TEST_SUITE_P(
    Table, DirectorHeldAnswer,
    ::testing::Values(HeldCase{"speaker_creation", "createVirtualAudioDevice", true,
                               "DeviceFactory.createKeybdMouseDevice"},
                      HeldCase{"keyboard_creation", "createKeybdMouseDevice", false, "DeviceFactory.createClipboardDevice"},
                      HeldCase{"mouse_mode", "isOnewayMouseMoveSupported", false,
                               "DeviceFactory.createClipboardDevice"}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// Counter changes over a span of seconds, with the two texts expected for them.
struct RateCase
{
    Receiver::StatsAccumulator deltas;
    double seconds;
    const char* bandwidth;
    const char* updates;
};

class StatisticsRates : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(StatisticsRates, become_the_window_texts)
{
    const Receiver::TrafficRates rates = Receiver::TrafficRates::of(GetParam().deltas, GetParam().seconds);
    EXPECT_EQ(Receiver::TrafficRates::bandwidthText(rates.megabits).toStdString(), GetParam().bandwidth);
    EXPECT_EQ(Receiver::TrafficRates::updatesText(rates.updates).toStdString(), GetParam().updates);
}

// Fills only the two fields these rates are tested with; the others keep the values a new
// StatsAccumulator has.
Receiver::StatsAccumulator deltas(std::uint64_t received, std::uint64_t updates)
{
    Receiver::StatsAccumulator s;
    s.receivedDelta = received;
    s.updateDelta = updates;
    return s;
}

// Received data counts in bytes: 250000 in one second is 2000000 bits, shown as 2.00 Mbits. 125000
// gives exactly one megabit and already uses the larger unit, while 62500 gives 500 Kbits. 30
// updates in 1.5 seconds make 20 a second. A span of zero seconds gives zero rates, not a division
// by zero.
INSTANTIATE_TEST_SUITE_P(Table, StatisticsRates,
                         ::testing::Values(RateCase{deltas(250000, 0), 1.0, "2.00 Mbits / sec", "0 Updates / sec"},
                                           RateCase{deltas(62500, 0), 1.0, "500 Kbits / sec", "0 Updates / sec"},
                                           RateCase{deltas(125000, 0), 1.0, "1.00 Mbits / sec", "0 Updates / sec"},
                                           RateCase{deltas(0, 30), 1.5, "0 Kbits / sec", "20 Updates / sec"},
                                           RateCase{deltas(250000, 30), 0.0, "0 Kbits / sec", "0 Updates / sec"},
                                           // A rate past the int range shows the largest int.
                                           RateCase{deltas(0, std::uint64_t(1) << 40), 0.001, "0 Kbits / sec",
                                                    "2147483647 Updates / sec"}));

// advance returns the change since last and stores the new value even when the counter fell. From
// 500 to 400 gives 0 and leaves 400, so 650 then gives 250; had 500 been kept, it would give 150.
// An unsigned subtraction without this rule would wrap to a huge number.
TEST(StatisticsCounters, a_counter_that_went_back_gives_no_change)
{
    std::uint64_t last = 500;
    EXPECT_EQ(Receiver::StatsAccumulator::advance(400, last), 0u);
    EXPECT_EQ(last, 400u);
    EXPECT_EQ(Receiver::StatsAccumulator::advance(650, last), 250u);
}

} // namespace
} // namespace DirectorTest
