// The receiver program driven end to end by a controlling program, as the
// allocation client drives it: `tralvic -enableIceAutomation FILE` on an X server
// of the test's own, the controlling program reaching it over SSL with anonymous
// Diffie-Hellman through the endpoint file, and a loopback test sender. The
// controlling program starts the receiver, reads and changes settings, connects a
// session (answering its credential prompt), follows every connect,
// authentication, health and disconnect event, reads and sets the display size,
// shows and hides the control panel and stops the receiver. A controlling program
// that disappears mid-session leaves the receiver working; SIGTERM ends it.

#include "ChildProcess.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "TestController.h"
#include "TestSender.h"
#include "WithoutMachineEtcOpt.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

#include <X11/Xlib.h>

using namespace TestSupport;
using AutomationTest::EventLog;
using AutomationTest::PromptAnswers;
using AutomationTest::TestController;
using namespace std::chrono_literals;

namespace {

// A window listed a moment ago may be gone when it is asked about: that error
// only means "not shown", never the end of the test program.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The top-level window of that title on screen (no window manager runs), or 0.
Window shownWindow(const std::string& display, const std::string& title)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return 0;
    const auto previous = XSetErrorHandler(ignoreXError);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window shown = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) && children) {
        for (unsigned int i = 0; i < count && !shown; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(x, children[i], &name) && name) {
                if (title == name && XGetWindowAttributes(x, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    shown = children[i];
                XFree(name);
            }
        }
        XFree(children);
    }
    XCloseDisplay(x);
    XSetErrorHandler(previous);
    return shown;
}

bool isShown(const std::string& display, const std::string& title)
{
    return shownWindow(display, title) != 0;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The sender's sync pulses, pushed every 200 ms while on.
class Pulser
{
public:
    explicit Pulser(TestPeer::TestSender& sender)
        : m_thread([this, &sender] {
              while (!m_stop) {
                  if (m_on) {
                      try {
                          sender.receiver().pushSync();
                      } catch (...) {
                          // Not connected (yet, or any more): nothing to pulse.
                      }
                  }
                  std::this_thread::sleep_for(200ms);
              }
          })
    {
    }
    ~Pulser()
    {
        m_stop = true;
        m_thread.join();
    }
    void set(bool on) { m_on = on; }

private:
    std::atomic<bool> m_on{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The receiver program embedded, on its own X server, in a home of its own.
class EmbeddedReceiver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_x.running())
            GTEST_SKIP() << "Xvfb is not available";
        // None of the installation's files the machine may hold.
        const WithoutMachineEtcOpt etcOpt;
        if (!etcOpt.skipReason().empty())
            GTEST_SKIP() << etcOpt.skipReason();
        const std::string program = binDir() + "/tralvic";
        m_receiver = std::make_unique<ChildProcess>(
            etcOpt.program(program),
            etcOpt.args(program, {"-config", m_home.file("tralvicconfig"), "-enableIceAutomation", m_endpoint,
                                  "Tralvic.Log.Level=DEBUG"}),
            std::map<std::string, std::string>{{"DISPLAY", m_x.name()},
                                               {"HOME", m_home.path()},
                                               {"XDG_CONFIG_HOME", m_home.path()},
                                               {"XDG_RUNTIME_DIR", m_home.path()}},
            m_output.path());
        ASSERT_TRUE(m_receiver->waitFor([this] { return readFile(m_endpoint).size() > 30; })) << m_receiver->err();
        std::smatch match;
        const std::string text = readFile(m_endpoint);
        ASSERT_TRUE(std::regex_match(text, match, std::regex("^TralvicAutomation\\.Proxy=\"([^\"\n]+)\"$"))) << text;
        m_proxy = match[1].str();
    }

    std::string log() const { return readFile(m_home.path() + "/.vadidurarizu/tralvic/lumo.log"); }

    // A started sender with one account, or anonymous.
    TestPeer::TestSender& startSender(const TestPeer::SenderScript& script)
    {
        m_sender = std::make_unique<TestPeer::TestSender>(TestPeer::SenderOptions(), script);
        m_sender->start();
        return *m_sender;
    }

    // Waits for the controlling program to have received line.
    void expectEvent(const EventLog& events, const std::string& line, int n = 1)
    {
        EXPECT_TRUE(events.waitFor(line, n)) << line << " in " << ::testing::PrintToString(events.lines()) << "\n"
                                             << log();
    }

    XvfbServer m_x{{"-screen", "0", "1280x1024x24", "-nolisten", "tcp"}};
    TempDir m_home;
    TempDir m_output;
    std::string m_endpoint = m_home.file("endpoint");
    std::unique_ptr<ChildProcess> m_receiver;
    std::string m_proxy;
    std::unique_ptr<TestPeer::TestSender> m_sender;
};

TEST_F(EmbeddedReceiver, a_controlling_program_drives_it_from_start_to_stop)
{
    TestPeer::SenderScript account;
    account.methods = {SecurityNS::UserDomainPassword};
    account.user = "operator";
    account.password = "op-secret-1";
    TestPeer::TestSender& sender = startSender(account);
    Pulser pulses(sender);
    TestController controller;
    const ZyrTralvic::IIceAppPrx app = controller.app(m_proxy);
    ASSERT_TRUE(app);
    EventLog appEvents;
    app->AddEventHandler(controller.appEvents(appEvents));

    // Before Start.
    std::string text;
    app->GetVersion(text);
    EXPECT_EQ(text, "Version 5.4.5");
    ZyrTralvic::IIceSessionPrx session;
    EXPECT_THROW(app->CreateReceiverSession(session), ZyrTralvic::IIcePendingException);
    app->DisableSplash();
    app->Start();

    // Settings: the health thresholds of the sessions made from now on.
    app->SetProperty("Tralvic.Network.Timeout.Warning", "1500");
    app->SetProperty("Tralvic.Network.Timeout.Error", "4000");
    app->GetProperty("Tralvic.Network.Timeout.Warning", text);
    EXPECT_EQ(text, "1500");
    app->SaveProperties(m_home.file("saved"));
    EXPECT_NE(readFile(m_home.file("saved")).find("Tralvic.Network.Timeout.Error=4000\n"), std::string::npos);

    // A session, its handler answering the credential prompt.
    app->CreateReceiverSession(session);
    ASSERT_TRUE(session);
    auto answers = std::make_shared<PromptAnswers>();
    answers->user = "operator";
    answers->password = "op-secret-1";
    EventLog events;
    session->AddEventHandler(controller.sessionEvents(events, answers));
    session->HideAuthenticationDialogs();
    session->Connect("127.0.0.1", sender.port());
    expectEvent(events, "OnConnected");
    EXPECT_EQ(events.lines(),
              (std::vector<std::string>{"OnConnecting", "OnAuthenticating", "OnPromptUsernamePassword",
                                        "OnAuthenticated", "OnAuthorizing", "OnAuthorized", "OnConnected"}));
    bool connected = false;
    session->IsConnected(connected);
    EXPECT_TRUE(connected);

    // The sender's display size.
    ZyrTralvic::IIceVirtualDisplayPrx display;
    session->CreateVirtualDisplay(display);
    int width = 0;
    int height = 0;
    display->GetResolution(width, height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(1024, 768));
    display->SetResolution(1280, 1024);
    EXPECT_EQ(sender.displayWidth(), 1280);
    EXPECT_EQ(sender.displayHeight(), 1024);

    // The receiver's own control panel, hidden while embedded until asked for.
    const std::string panelTitle = "Ostrel Lumo Receiver";
    EXPECT_FALSE(isShown(m_x.name(), panelTitle));
    ZyrTralvic::IIceControlPanelPrx panel;
    app->CreateControlPanel(panel);
    panel->Show();
    EXPECT_TRUE(waitUntil([&] { return isShown(m_x.name(), panelTitle); }));
    panel->Hide();
    EXPECT_TRUE(waitUntil([&] { return !isShown(m_x.name(), panelTitle); }));

    // Health: the sender's pulses stop for a while, come back, then stop for good.
    pulses.set(true);
    std::this_thread::sleep_for(1s);
    pulses.set(false);
    expectEvent(events, "OnConnectionWarning");
    pulses.set(true);
    expectEvent(events, "OnConnectionOk");
    pulses.set(false);
    expectEvent(events, "OnDisconnect 5"); // the receiver ends the session after the error
    // Warning, back to normal, then (usually through a warning again) the error at
    // once and the receiver's own disconnect after it.
    std::vector<std::string> health = events.lines();
    health.erase(health.begin(), health.begin() + 7);
    ASSERT_GE(health.size(), 4u) << ::testing::PrintToString(health);
    EXPECT_EQ(std::vector<std::string>(health.begin(), health.begin() + 2),
              (std::vector<std::string>{"OnConnectionWarning", "OnConnectionOk"}));
    EXPECT_EQ(std::vector<std::string>(health.end() - 2, health.end()),
              (std::vector<std::string>{"OnDisconnect 4", "OnDisconnect 5"}));
    for (auto it = health.begin() + 2; it != health.end() - 2; ++it)
        EXPECT_EQ(*it, "OnConnectionWarning");
    session->IsConnected(connected);
    EXPECT_FALSE(connected);
    EXPECT_THROW(display->GetResolution(width, height), ZyrTralvic::IIcePendingException);

    // Connected again, then disconnected by the controlling program.
    events.clear();
    session->Connect("127.0.0.1", sender.port());
    expectEvent(events, "OnConnected");
    session->Disconnect();
    EXPECT_EQ(events.lines().back(), "OnDisconnect 1"); // before Disconnect returned

    // Stopped with a session connected: it goes quietly, before the director does.
    events.clear();
    session->Connect("127.0.0.1", sender.port());
    expectEvent(events, "OnConnected");
    app->Stop();
    EXPECT_EQ(appEvents.lines(), std::vector<std::string>{"OnExit"}); // before Stop returned
    EXPECT_EQ(m_receiver->waitExit(), 0) << m_receiver->err() << log();
    EXPECT_EQ(events.lines().back(), "OnConnected");
}

TEST_F(EmbeddedReceiver, goes_on_when_its_controlling_program_disappears_and_ends_cleanly_on_sigterm)
{
    TestPeer::TestSender& sender = startSender(TestPeer::SenderScript());
    Pulser pulses(sender);
    auto controller = std::make_unique<TestController>();
    ZyrTralvic::IIceAppPrx app = controller->app(m_proxy);
    ASSERT_TRUE(app);
    EventLog appEvents;
    EventLog events;
    auto answers = std::make_shared<PromptAnswers>();
    app->AddEventHandler(controller->appEvents(appEvents));
    app->Start();
    app->SetProperty("Tralvic.Network.Timeout.Warning", "1500");
    ZyrTralvic::IIceSessionPrx session;
    app->CreateReceiverSession(session);
    session->AddEventHandler(controller->sessionEvents(events, answers));
    session->Connect("127.0.0.1", sender.port());
    expectEvent(events, "OnConnected");
    const std::string sessionProxy = controller->communicator()->proxyToString(session);
    pulses.set(true);

    // Gone mid-session; the session's health changes twice meanwhile.
    controller.reset();
    std::this_thread::sleep_for(500ms);
    pulses.set(false);
    EXPECT_TRUE(waitUntil([&] { return log().find("Warning no sync pulse detected!") != std::string::npos; }))
        << log();
    pulses.set(true);

    // Another controlling program finds everything as it was.
    TestController successor;
    app = successor.app(m_proxy);
    ASSERT_TRUE(app);
    session = ZyrTralvic::IIceSessionPrx::uncheckedCast(successor.communicator()->stringToProxy(sessionProxy));
    bool connected = false;
    session->IsConnected(connected);
    EXPECT_TRUE(connected);
    EventLog successorEvents;
    session->AddEventHandler(successor.sessionEvents(successorEvents, answers));

    // The signal only ends the event loop: the session goes with the receiver,
    // quietly, as after Stop.
    m_receiver->signal(SIGTERM);
    EXPECT_EQ(m_receiver->waitExit(), 0) << m_receiver->err() << log();
    EXPECT_TRUE(appEvents.lines().empty());
}

// A session that shows its own prompts is stopped in the first prompt of a PAM
// logon of two: the end of the main loop closes it, the second never shows, and
// the receiver ends with the session's connect, whose answer thread would wait
// for that second prompt.
TEST_F(EmbeddedReceiver, stops_with_a_pam_prompt_open)
{
    TestPeer::SenderScript pam;
    pam.methods = {SecurityNS::PamLogon};
    pam.pamConversation = {
        {{{Receiver::PamMessagePromptEchoOn, "login:"}, {Receiver::PamMessagePromptEchoOff, "Password:"}},
         {"someone", "pam-pw-3"}}};
    TestPeer::TestSender& sender = startSender(pam);
    TestController controller;
    const ZyrTralvic::IIceAppPrx app = controller.app(m_proxy);
    ASSERT_TRUE(app);
    app->DisableSplash();
    app->Start();
    ZyrTralvic::IIceSessionPrx session;
    app->CreateReceiverSession(session);
    EventLog events;
    session->AddEventHandler(controller.sessionEvents(events, std::make_shared<PromptAnswers>()));
    session->ShowAuthenticationDialogs();
    session->Connect("127.0.0.1", sender.port());
    const std::string title = "Authenticate to 127.0.0.1";
    Window first = 0;
    ASSERT_TRUE(waitUntil([&] { return (first = shownWindow(m_x.name(), title)) != 0; })) << log();
    session->Disconnect(); // nothing to end while it connects
    app->Stop();
    // Watched until the receiver has ended; the bound only ends one that would not.
    Window other = 0;
    EXPECT_TRUE(m_receiver->waitFor(
        [&] {
            const Window shown = shownWindow(m_x.name(), title);
            if (shown != 0 && shown != first)
                other = shown;
            return !m_receiver->isRunning();
        },
        60000));
    EXPECT_EQ(other, 0u) << "a prompt opened after Stop";
    EXPECT_EQ(m_receiver->waitExit(), 0) << m_receiver->err() << log();
}

} // namespace
