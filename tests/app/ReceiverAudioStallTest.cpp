// The receiver program told to end while its JACK server has stopped answering
// in the middle of the sender's stream calls: libjack then waits without a
// limit, and the end of the program waits for every Ice dispatch to return.
// These tests run alone: nothing else on the machine uses JACK while a server
// of theirs is stopped.

#include "ChildProcess.h"
#include "JackTestServer.h"
#include "ProgramPair.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

using namespace TestSupport;
using namespace AppTest;

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The sender opens its stream once the receiver has told it the format to
// record in; the test holds that call back until the receiver's JACK server
// is stopped, so that opening the stream (activating the player's client)
// waits on the stopped server. The signal comes once the receiver has read the
// sender's openStream: whether the session's end then finds the player opening
// the stream or not yet, the receiver gives the player up and ends in order.
TEST(ReceiverAudioStall, ends_on_sigterm_while_opening_the_stream_waits_on_a_stopped_jack_server)
{
    REQUIRE_RECEIVER_PROGRAM();
    XvfbServer display({"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!display.running())
        GTEST_SKIP() << "Xvfb is not available";
    AudioTest::JackTestServer jack; // the receiver's server (JACK_DEFAULT_SERVER)
    ASSERT_TRUE(jack.isUp());
    SenderProgram sender({"--size", "320x200", "--still", "--commands"});
    ASSERT_TRUE(sender.listening()) << sender.process().err();
    ASSERT_TRUE(sender.command("hold setRecorderFormat")) << sender.process().out();

    TempDir home;
    TempDir receiverDir;
    ReceiverProgram receiver("tralvic",
                             {"-nosplash", "-directory", directoryFile(home, {sender.port()}),
                              "Tralvic.Browser.Name=", "Tralvic.Log.Level=DEBUG", "--Ice.Trace.Protocol=1"},
                             display, home, receiverDir.path());
    const auto log = [&] { return receiverLog(home); };
    // The speaker session has its player's JACK client before it sends the format.
    ASSERT_TRUE(sender.process().waitFor(
        [&] { return contains(sender.process().out(), "Held.setRecorderFormat"); }, 60000))
        << receiver.err() << tail(log());
    jack.pause();
    ASSERT_TRUE(sender.command("release setRecorderFormat")) << sender.process().out();
    ASSERT_TRUE(receiver.waitFor([&] { return contains(log(), "operation = openStream"); }, 30000))
        << sender.process().out() << tail(log());

    receiver.signal(SIGTERM);
    const int status = receiver.waitExit(30000);
    jack.resume();
    EXPECT_EQ(0, receiver.endSignal()) << receiver.err() << tail(log());
    EXPECT_EQ(0, status) << receiver.err() << tail(log());
    EXPECT_TRUE(
        contains(log(),
                 "ERROR - PlayerThread::openStream: the JACK server did not answer within 5 s; "
                 "audio output is off") ||
        contains(log(),
                 "ERROR - PlayerThread::~PlayerThread: the JACK server did not let the player's "
                 "client go within 5 s"))
        << tail(log());
    sender.process().signal(SIGTERM);
    EXPECT_EQ(0, sender.process().waitExit());
}

} // namespace
