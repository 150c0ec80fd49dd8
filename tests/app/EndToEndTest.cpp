// The receiver and the test sender as two programs, on an X server of the test's
// own: `tralvic -directory FILE` connects to the sender the file names for this
// user, and its session window shows the sender's still pattern pixel for pixel;
// keys typed into the window reach the sender, which prints each; a new pattern
// and a new size on the sender reach the window; both programs end cleanly, the
// receiver on a signal as a user would end it. And the receiver whose X server
// goes away ends in order.

#include "ChildProcess.h"
#include "ProgramPair.h"
#include "ProgramRun.h"
#include "SessionWindowSearch.h"
#include "TempDir.h"
#include "TestPattern.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

using namespace TestSupport;
using namespace AppTest;

namespace {

// X errors (a window gone between two requests) are expected while windows come
// and go: they fail the read, never the test program.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The test's own connection to the private X server. While it is open every
// top-level window keeps its contents off screen (the server still shows them),
// so a window reads back as the receiver drew it whatever lies above it: with
// no window manager a window that comes up stays under those made before it.
class XConnection
{
public:
    explicit XConnection(const std::string& name) : m_display(XOpenDisplay(name.c_str()))
    {
        XSetErrorHandler(ignoreXError);
        int event = 0, error = 0;
        if (m_display && XCompositeQueryExtension(m_display, &event, &error))
            XCompositeRedirectSubwindows(m_display, DefaultRootWindow(m_display), CompositeRedirectAutomatic);
    }
    ~XConnection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    Display* display() const { return m_display; }

private:
    Display* m_display;
};

// How many pixels of the window differ from frame 0 of pattern; -1 when the
// window cannot be read.
long mismatches(Display* display, Window window, const std::string& pattern, int width, int height)
{
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((XGetPixel(image, x, y) & 0xFFFFFFu) != TestPeer::TestPattern::pixel(pattern, x, y, 0))
                ++differing;
    XDestroyImage(image);
    return differing;
}

// The sender moves an arrow pointer over its picture, drawn into the window by
// the receiver: that many pixels may differ from the pattern.
constexpr long kPointerPixels = 2 * 32 * 32;

bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// test-sender on port, drawing the still gradient at 640 x 480, once it listens.
std::unique_ptr<ChildProcess> startStillSender(const TempDir& dir, int port, bool commands)
{
    std::vector<std::string> args = {"--port", std::to_string(port), "--size", "640x480", "--pattern", "gradient",
                                     "--still"};
    if (commands)
        args.push_back("--commands");
    auto sender = std::make_unique<ChildProcess>(binDir() + "/test-sender", args,
                                                 std::map<std::string, std::string>{}, dir.path());
    EXPECT_TRUE(sender->waitFor([&] { return sender->out().find("listening on") != std::string::npos; }, 10000))
        << sender->out() << sender->err();
    return sender;
}

// Whether the session window titled host comes to show pattern at that size.
bool shows(Display* display, const std::string& host, const std::string& pattern, int width, int height)
{
    return waitUntil([&] {
        const Window view = findSessionView(display, host, width, height);
        if (!view)
            return false;
        const long differing = mismatches(display, view, pattern, width, height);
        return differing >= 0 && differing <= kPointerPixels;
    });
}

TEST(ReceiverEndToEnd, shows_the_senders_pattern_takes_typed_keys_follows_its_changes_and_both_programs_end_cleanly)
{
    REQUIRE_RECEIVER_PROGRAM();
    XvfbServer server({"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    XConnection x(server.name());
    ASSERT_TRUE(x.display());

    TempDir senderDir;
    const int port = freeLoopbackPort();
    const std::unique_ptr<ChildProcess> started = startStillSender(senderDir, port, true);
    ChildProcess& sender = *started;
    ASSERT_FALSE(HasFailure());

    TempDir home;
    TempDir receiverDir;
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string directory = directoryFile(home, {port});
    // No help browser: this machine may have none, and the start-up messages that
    // report a missing one would cover the session window.
    ReceiverProgram receiver("tralvic",
                             {"-nosplash", "-directory", directory, "Tralvic.Log.Level=DEBUG", "Tralvic.Browser.Name="},
                             server, home, receiverDir.path());
    const auto log = [&] { return receiverLog(home); };

    EXPECT_TRUE(shows(x.display(), host, "gradient", 640, 480)) << receiver.err() << log();

    // XTest keys into the focused session window (skipped without xdotool).
    const ProgramResult typed = runProgram(
        "xdotool", {"search", "--sync", "--onlyvisible", "--name", host, "windowfocus", "--sync", "mousemove",
                    "--window", "%1", "60", "60", "key", "h", "i"},
        {{"DISPLAY", server.name()}});
    if (typed.exitStatus != 127) {
        EXPECT_EQ(0, typed.exitStatus) << typed.err;
        EXPECT_TRUE(sender.waitFor([&] {
            const std::string out = sender.out();
            for (const char* line : {"KeybdMouse.handleKeyEvent(down U+0068 'h')", "KeybdMouse.handleKeyEvent(up U+0068 'h')",
                                     "KeybdMouse.handleKeyEvent(down U+0069 'i')", "KeybdMouse.handleKeyEvent(up U+0069 'i')"})
                if (out.find(line) == std::string::npos)
                    return false;
            return true;
        })) << sender.out() << log();
    }

    ASSERT_TRUE(sender.write("pattern checker\nsize 800x600\n"));
    ASSERT_TRUE(sender.waitFor([&] { return sender.out().find("ok: size 800x600") != std::string::npos; }))
        << sender.out();
    EXPECT_TRUE(shows(x.display(), host, "checker", 800, 600)) << receiver.err() << log();

    receiver.signal(SIGTERM);
    EXPECT_EQ(0, receiver.waitExit()) << receiver.err() << log();
    ASSERT_TRUE(sender.write("quit\n"));
    EXPECT_EQ(0, sender.waitExit()) << sender.out() << sender.err();
    EXPECT_NE(std::string::npos, sender.out().find("test-sender stopped")) << sender.out();
}

// Plain mode, the user's way: tralvic (with a QTest hand at its widgets,
// tralvic-driven) shows its control panel; the sender's address typed into the
// host box and Return connect, and the session window shows the sender's
// pattern; the host is kept as a recent sender when the receiver ends.
TEST(ReceiverPlainMode, the_host_typed_into_the_panel_connects_and_its_window_shows_the_sender)
{
    REQUIRE_RECEIVER_PROGRAM();
    XvfbServer server({"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    XConnection x(server.name());
    ASSERT_TRUE(x.display());

    TempDir senderDir;
    const int port = freeLoopbackPort();
    const std::unique_ptr<ChildProcess> sender = startStillSender(senderDir, port, false);
    ASSERT_FALSE(HasFailure());

    TempDir home;
    TempDir receiverDir;
    const std::string host = "127.0.0.1:" + std::to_string(port);
    ReceiverProgram receiver("tralvic-driven", {"-nosplash", "Tralvic.Log.Level=DEBUG", "Tralvic.Browser.Name="},
                             server, home, receiverDir.path());
    const auto log = [&] { return receiverLog(home); };
    ASSERT_TRUE(receiver.write("connect-box " + host + "\n"));
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.out().find("ok: connect-box") != std::string::npos; }))
        << receiver.out() << receiver.err() << tail(log());

    EXPECT_TRUE(shows(x.display(), host, "gradient", 640, 480)) << receiver.err() << tail(log());

    receiver.signal(SIGTERM);
    EXPECT_EQ(0, receiver.waitExit()) << receiver.err() << tail(log());
    EXPECT_NE(std::string::npos, readFile(home.path() + "/Ostrel/tralvic.conf").find(host))
        << "kept among the recent senders";
    sender->signal(SIGTERM);
    EXPECT_EQ(0, sender->waitExit());
}

// tralvic-driven in a directory start with one sender, on an Xvfb of the test's
// own; the sender holds the receiver's calls of one operation until released.
class HeldCall : public ::testing::Test
{
protected:
    // Skips the test where the programs cannot run here.
    void SetUp() override
    {
        const std::string reason = WithoutMachineEtcOpt().skipReason();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        if (!m_server.running())
            GTEST_SKIP() << "Xvfb is not available";
    }

    // Starts the receiver with settings once the sender holds operation.
    void start(const std::string& operation, const std::vector<std::string>& settings)
    {
        ASSERT_TRUE(m_sender.listening()) << m_sender.process().err();
        ASSERT_TRUE(m_sender.command("hold " + operation)) << m_sender.process().out();
        std::vector<std::string> args{"-nosplash", "-directory", directoryFile(m_home, {m_sender.port()}),
                                      "Tralvic.Log.Level=DEBUG"};
        args.insert(args.end(), settings.begin(), settings.end());
        m_receiver = std::make_unique<ReceiverProgram>("tralvic-driven", args, m_server, m_home, m_receiverDir.path());
        ASSERT_TRUE(senderSays("Held." + operation)) << m_receiver->err() << tail(log());
    }
    bool senderSays(const std::string& text)
    {
        return m_sender.process().waitFor(
            [&] { return m_sender.process().out().find(text) != std::string::npos; }, 60000);
    }
    std::string log() const { return receiverLog(m_home); }
    // Both programs end with status 0: the receiver as it is ending now, the sender on SIGTERM.
    void expectBothEndWithZero()
    {
        const int status = m_receiver->waitExit(60000);
        EXPECT_EQ(0, m_receiver->endSignal()) << m_receiver->err() << tail(log());
        EXPECT_EQ(0, status) << m_receiver->err() << tail(log());
        m_sender.process().signal(SIGTERM);
        EXPECT_EQ(0, m_sender.process().waitExit()) << m_sender.process().err();
    }

    XvfbServer m_server{{"-screen", "0", "1280x1024x24", "-nolisten", "tcp"}};
    SenderProgram m_sender{{"--size", "320x200", "--still", "--commands"}};
    TempDir m_home;
    TempDir m_receiverDir;
    std::unique_ptr<ReceiverProgram> m_receiver;
};

// A directory start shows the messages its settings raise at once, while its
// first connect still runs: here the help browser named in the settings is not
// there. The sender holds the connect's log-on until the message has shown.
class ReceiverDirectoryStart : public HeldCall
{
};

TEST_F(ReceiverDirectoryStart, shows_the_starts_messages_while_its_first_connect_runs)
{
    ASSERT_NO_FATAL_FAILURE(start("OpenContext", {"Tralvic.Browser.Name=no-such-browser"}));
    EXPECT_TRUE(m_receiver->waitFor(
        [&] { return m_receiver->out().find("message 26\n") != std::string::npos; }, 30000))
        << m_receiver->out() << tail(log());

    ASSERT_TRUE(m_sender.command("release OpenContext")) << m_sender.process().out();
    EXPECT_TRUE(senderSays("Display.requestImageUpdate")) << tail(log());
    m_receiver->signal(SIGTERM);
    expectBothEndWithZero();
}

// The X server goes away under a connected session, ten times over: each time
// tralvic ends with status 1 after its FATAL line, never by a signal, never
// hanging, and without Ice's complaint about global destruction.
TEST(ReceiverDisplayLoss, ends_with_status_1_each_time_the_x_server_goes_under_a_connected_session)
{
    REQUIRE_RECEIVER_PROGRAM();
    TempDir senderDir;
    const int port = freeLoopbackPort();
    // A moving pattern at a good rate: image updates are being drawn when the
    // server goes.
    ChildProcess sender(binDir() + "/test-sender",
                        {"--port", std::to_string(port), "--size", "640x480", "--fps", "30"}, {},
                        senderDir.path());
    ASSERT_TRUE(sender.waitFor([&] { return sender.out().find("listening on") != std::string::npos; }, 10000))
        << sender.out() << sender.err();

    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        XvfbServer server({"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!server.running())
            GTEST_SKIP() << "Xvfb is not available";
        TempDir home;
        TempDir receiverDir;
        ReceiverProgram receiver("tralvic",
                                 {"-nosplash", "-directory", directoryFile(home, {port}), "Tralvic.Log.Level=DEBUG"},
                                 server, home, receiverDir.path());
        const auto log = [&] { return receiverLog(home); };
        // Connected, and asking the sender for images.
        ASSERT_TRUE(receiver.waitFor(
            [&] { return log().find("setMaxImageUpdateRequests: Image prefetch") != std::string::npos; }, 30000))
            << receiver.err() << tail(log());
        // Each round takes the server at another moment of the image flow.
        std::this_thread::sleep_for(std::chrono::milliseconds(37 * round));

        server.kill(round % 2 == 0 ? SIGKILL : SIGTERM);
        const int status = receiver.waitExit(30000);
        EXPECT_EQ(0, receiver.endSignal()) << receiver.err() << tail(log());
        EXPECT_EQ(1, status) << receiver.err() << tail(log());
        EXPECT_NE(std::string::npos, log().find("FATAL - DisplayLossGuard::end: the X display is gone"))
            << tail(log());
        EXPECT_EQ(std::string::npos, receiver.err().find("communicator not destroyed")) << receiver.err();
        if (HasFailure())
            break;
    }
    sender.signal(SIGTERM);
    EXPECT_EQ(0, sender.waitExit());
}

// A user ends the receiver while it brings up the sessions of a directory with
// two senders: the signal comes after the first sender's link is up, a little
// later each round, so that it finds the second session at another step of its
// connect. Each time the receiver ends in order with status 0: the second
// session's connect is stopped with the others, and nothing of the first
// session's channels is used after the first session let go of them.
TEST(ReceiverShutdown, ends_in_order_when_terminated_while_a_second_session_connects)
{
    REQUIRE_RECEIVER_PROGRAM();
    XvfbServer server({"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    SenderProgram first({"--size", "320x200", "--still"});
    SenderProgram second({"--size", "320x200", "--still"});
    ASSERT_TRUE(first.listening()) << first.process().err();
    ASSERT_TRUE(second.listening()) << second.process().err();

    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir home;
        TempDir receiverDir;
        const std::size_t linked = first.process().out().size();
        ReceiverProgram receiver("tralvic",
                                 {"-nosplash", "-directory", directoryFile(home, {first.port(), second.port()}),
                                  "Tralvic.Audio.IsEnabled=0", "Tralvic.Browser.Name=", "Tralvic.Log.Level=DEBUG"},
                                 server, home, receiverDir.path());
        const auto log = [&] { return receiverLog(home); };
        ASSERT_TRUE(receiver.waitFor(
            [&] { return first.process().out().find("Display.getDisplayProperties", linked) != std::string::npos; },
            30000))
            << receiver.err() << tail(log());
        std::this_thread::sleep_for(std::chrono::milliseconds(30 * round));

        receiver.signal(SIGTERM);
        const int status = receiver.waitExit(30000);
        EXPECT_EQ(0, receiver.endSignal()) << receiver.err() << tail(log());
        EXPECT_EQ(0, status) << receiver.err() << tail(log());
        if (HasFailure())
            break;
    }
    for (SenderProgram* sender : {&first, &second}) {
        sender->process().signal(SIGTERM);
        EXPECT_EQ(0, sender->process().waitExit());
    }
}

// The orderly stop (the control panel closed) while a session still connects:
// its sender holds the connect's getSenderDeviceFactory. The stop's disconnect
// step ends that connect too, so no connect goes on after Ice has stopped: one
// that did would wait for good for its callback servant, which the stopped
// adapter never gives back, and the end would wait for it. Here the stop's
// disconnect step ends the connect (its link closed under the held call, which
// the error time-out bounds besides), so the receiver ends, with status 0,
// while the sender still holds the call; the sender lets it go afterwards.
class ReceiverOrderlyStop : public HeldCall
{
};

TEST_F(ReceiverOrderlyStop, ends_a_connect_in_progress_before_ice_stops)
{
    ASSERT_NO_FATAL_FAILURE(start("getSenderDeviceFactory", {"Tralvic.Network.Timeout.Error=10000",
                                                             "Tralvic.Audio.IsEnabled=0", "Tralvic.Browser.Name="}));
    ASSERT_TRUE(m_receiver->write("stop\n"));
    // The held call ends by the stop's disconnect step or, at the latest, by the
    // error time-out; a connect that went on after Ice stopped would hold the
    // receiver's end for good.
    EXPECT_TRUE(m_receiver->waitFor([&] { return !m_receiver->isRunning(); }, 60000)) << tail(log());
    ASSERT_TRUE(m_sender.command("release getSenderDeviceFactory")) << m_sender.process().out();
    expectBothEndWithZero();
}

} // namespace
