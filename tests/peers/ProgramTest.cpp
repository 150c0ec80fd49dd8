// The test-sender program: its command line, and one run that accepts a
// receiver's connection and ends on SIGTERM.

#include "RecordingReceiver.h"

#include "ProgramOptions.h"
#include "SenderCommand.h"
#include "TestPattern.h"
#include "ProgramRun.h"
#include "ChildProcess.h"
#include "TempDir.h"

#include <ISenderIntf.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>


namespace {

using TestPeer::ProgramOptions;

// Puts a program name in front, as argv[0], and runs the program's own parser on the result. The
// list is taken by value, so the insertion leaves the caller's arguments alone, and its pointers
// are to string literals, which outlive the call.
bool parse(std::vector<const char*> args, ProgramOptions& options, std::string& error)
{
    args.insert(args.begin(), "test-sender");
    return ProgramOptions::parse(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(ProgramOptionsParse, reads_every_option)
{
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--port", "5000", "--user", "alice", "--domain", "LAB", "--password", "pw",
                       "--pattern", "checker", "--codec", "jpegls", "--payload", "/tmp/frame.jls",
                       "--fps", "2.5", "--size", "640x480", "--oneway-strips"},
                      options, error))
        << error;
    EXPECT_EQ(5000, options.port);
    EXPECT_TRUE(options.onewayStrips);
    EXPECT_EQ("checker", options.pattern);
    EXPECT_DOUBLE_EQ(2.5, options.fps);
    EXPECT_EQ(640, options.width);
    EXPECT_EQ(480, options.height);
    // The script is derived from the options: a user, domain and password leave UserDomainPassword
    // as the one method, and jpegls becomes a list with JPEG-LS first and RAW after it.
    const TestPeer::SenderScript script = options.script();
    EXPECT_EQ(SecurityNS::AuthenticationMethods{SecurityNS::UserDomainPassword}, script.methods);
    EXPECT_EQ((ZyrCodec::CodecList{ZyrCodec::CodecJpegLs, ZyrCodec::CodecRaw}), script.codecs);
    EXPECT_EQ("LAB", script.domain);

    ProgramOptions anonymous;
    // An empty command line is valid and shows the defaults: port 42966, an anonymous sender,
    // two-way strips.
    ASSERT_TRUE(parse({}, anonymous, error));
    EXPECT_EQ(42966, anonymous.port);
    EXPECT_FALSE(anonymous.onewayStrips);
    EXPECT_EQ(SecurityNS::AuthenticationMethods{SecurityNS::Anonymous}, anonymous.script().methods);

    // 0 frames a second answers at once; no upper limit.
    for (const char* fps : {"0", "1000"}) {
        ProgramOptions paced;
        ASSERT_TRUE(parse({"--fps", fps}, paced, error)) << fps << ": " << error;
        EXPECT_DOUBLE_EQ(std::stod(fps), paced.fps);
    }

    // Without a payload file the sender codes its pattern itself.
    ProgramOptions coded;
    ASSERT_TRUE(parse({"--codec", "jpegls"}, coded, error)) << error;
    EXPECT_TRUE(coded.payloadFile.empty());
    EXPECT_EQ((ZyrCodec::CodecList{ZyrCodec::CodecJpegLs, ZyrCodec::CodecRaw}), coded.script().codecs);
}

TEST(ProgramOptionsParse, refuses_bad_arguments)
{
    // Each inner list is one whole command line. The port rows sit just outside 1 to 65535, "12ab"
    // has a number with a tail, and the lone "--port" lacks its value. "--payload" and "--user"
    // are refused here because they stand alone; reads_every_option passes both together with the
    // options they go with.
    const std::vector<std::vector<const char*>> bad{
        {"--port", "0"},         {"--port", "65536"},     {"--port", "12ab"},    {"--port"},
        {"--fps", "-1"},         {"--fps", "fast"},       {"--size", "640"},     {"--size", "0x480"},
        {"--fps", "inf"},        {"--fps", "nan"},
        {"--size", "9000x10"},   {"--codec", "nc"},       {"--payload", "f"},    {"--pattern", "plaid"},
        {"--user", "alice"},     {"--frobnicate", "1"},
    };
    for (const auto& args : bad) {
        // Fresh for each command line, so a message left by the one before cannot satisfy the
        // check that this refusal explains itself.
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(SenderCommandParse, reads_commands_and_refuses_the_rest)
{
    using TestPeer::SenderCommand;
    // One input line and what it must parse to. When ok is false the fields after it are fillers
    // that are never compared, so Quit in those rows means nothing.
    struct Case
    {
        const char* line;
        bool ok;
        SenderCommand::Kind kind;
        const char* pattern;
        int width, height;
        const char* operation;
    };
    // Fields that a command does not use are expected at "" or 0: "size 800x600" gives 800 and 600
    // with an empty pattern and operation. The second row has spaces around the words and a
    // carriage return at the end, which must not become part of the pattern name.
    const Case cases[] = {
        {"pattern checker", true, SenderCommand::Pattern, "checker", 0, 0, ""},
        {"  pattern   solid \r", true, SenderCommand::Pattern, "solid", 0, 0, ""},
        {"size 800x600", true, SenderCommand::Size, "", 800, 600, ""},
        {"hold setRecorderFormat", true, SenderCommand::Hold, "", 0, 0, "setRecorderFormat"},
        {"release setRecorderFormat", true, SenderCommand::Release, "", 0, 0, "setRecorderFormat"},
        {"quit", true, SenderCommand::Quit, "", 0, 0, ""},
        {"pattern", false, SenderCommand::Quit, "", 0, 0, ""},
        {"pattern plaid", false, SenderCommand::Quit, "", 0, 0, ""},
        {"size 0x600", false, SenderCommand::Quit, "", 0, 0, ""},
        {"size 800x600 extra", false, SenderCommand::Quit, "", 0, 0, ""},
        {"size 9000x10", false, SenderCommand::Quit, "", 0, 0, ""},
        {"hold", false, SenderCommand::Quit, "", 0, 0, ""},
        {"release a b", false, SenderCommand::Quit, "", 0, 0, ""},
        {"quit now", false, SenderCommand::Quit, "", 0, 0, ""},
        {"resize 10x10", false, SenderCommand::Quit, "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SenderCommand command;
        std::string error;
        // A wrong verdict ends the test here, since the fields of a command that was not parsed
        // are not worth comparing. The line is printed to tell which row failed.
        ASSERT_EQ(c.ok, SenderCommand::parse(c.line, command, error)) << c.line;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.line;
            continue;
        }
        EXPECT_EQ(c.kind, command.kind) << c.line;
        EXPECT_EQ(c.pattern, command.pattern) << c.line;
        EXPECT_EQ(c.width, command.width) << c.line;
        EXPECT_EQ(c.height, command.height) << c.line;
        EXPECT_EQ(c.operation, command.operation) << c.line;
    }
}

TEST(ProgramRun, usage_errors_end_with_status_2)
{
    // Runs the built program instead of calling the parser, so this covers the way from a refused
    // option to the exit status and the usage text on the error stream.
    const auto result = TestSupport::runProgram(TestSupport::binDir() + "/test-sender", {"--codec", "nc"});
    EXPECT_EQ(2, result.exitStatus);
    EXPECT_NE(std::string::npos, result.err.find("usage: test-sender"));
}

TEST(ProgramRun, accepts_an_anonymous_receiver_codes_jpegls_and_stops_on_sigterm)
{
    // Declared before the child process and so destroyed after it, which keeps the directory in
    // place for as long as the child object exists.
    TestSupport::TempDir dir;
    // Chosen by the test because both sides need the same number: the child gets it as "--port"
    // and the client puts it in its proxy text.
    const int port = TestSupport::freeLoopbackPort();
    TestSupport::ChildProcess sender(TestSupport::binDir() + "/test-sender",
                                     {"--port", std::to_string(port), "--size", "64x64", "--fps", "50", "--codec", "jpegls"},
                                     {}, dir.path());
    // The child needs time to start, and a client that connects before the port is open would
    // fail. Its own output tells when it is ready, with 5 seconds as the limit.
    const bool listening = sender.waitFor(
        [&] { return sender.out().find("listening on") != std::string::npos; }, 5000);
    ASSERT_TRUE(listening) << sender.out() << sender.err();

    {
        // The inner block ends the client before the signal is sent, so the sender is stopped with
        // its receiver already gone.
        PeerTest::ReceiverClient client("SenderImpl:ssl -h 127.0.0.1 -p " + std::to_string(port));
        EXPECT_EQ(SecurityNS::AuthenticationMethods{SecurityNS::Anonymous},
                  client.security()->getSupportedAuthenticationMethods());
        // The order matters: open() fills in the context id that authenticateAnonymous() and
        // authorize() pass on, and authorize() fills in the main proxy used after it.
        ASSERT_EQ(SecurityNS::Success, client.open());
        ASSERT_EQ(SecurityNS::Success, client.security()->authenticateAnonymous(client.contextId()));
        Sender::ISenderIntfPrx main;
        ASSERT_EQ(SecurityNS::Success, client.authorize(main));
        // Chosen before the first request, so that frame 1 is already sent in this codec.
        main->getCodecIntf()->setCodec(ZyrCodec::CodecJpegLs);
        main->getDisplayIntf()->requestImageUpdate(true);
        // Frames arrive on another thread after the request has returned, so the test must wait
        // before it reads the first one.
        ASSERT_TRUE(client.servant().waitForFrames(1));
        // No payload file: the pattern itself, coded.
        EXPECT_EQ(static_cast<int>(ZyrCodec::CodecJpegLs), client.servant().frames().at(0).updates.at(0).codec);
    }

    // Status 0 and the "stopped" line together show an orderly end: the default action of SIGTERM
    // would kill the process before it could print anything.
    sender.signal(SIGTERM);
    EXPECT_EQ(0, sender.waitExit());
    // Both streams are joined, so the checks below do not depend on which of them carries the call
    // log.
    const std::string text = sender.out() + sender.err();
    EXPECT_NE(std::string::npos, text.find("Security.authenticateAnonymous(context-1 -> 0)")) << text;
    EXPECT_NE(std::string::npos, text.find("Display.requestImageUpdate(true)")) << text;
    EXPECT_NE(std::string::npos, text.find("test-sender stopped")) << text;
}

// The RAW bands of a recorded frame, put together as 0x00RRGGBB pixels.
std::vector<std::uint32_t> framePixels(const PeerTest::RecordedFrame& frame, int width, int height)
{
    // An assembled pixel has a zero top byte, so this fill value can never be mistaken for one: a
    // pixel that no update covers stays visible as a difference.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFFFFFFFFu);
    for (const PeerTest::RecordedFrame::Update& u : frame.updates)
        for (int row = 0; row < u.height; ++row)
            for (int col = 0; col < u.width; ++col) {
                // Four bytes a pixel, rows without padding. In an update 48 wide, row 1 and column
                // 2 start at byte (48 + 2) * 4 = 200. The update's codec is not looked at, so only
                // frames sent as RAW may be passed in.
                const std::size_t at = (static_cast<std::size_t>(row) * u.width + col) * 4;
                // Pixels whose bytes are missing, or that fall past the right or bottom edge, are
                // left out and keep the fill value where they lie inside the picture.
                if (at + 2 >= u.data.size() || u.y + row >= height || u.x + col >= width)
                    continue;
                // The lowest byte comes first: the bytes 33 22 11 (hex) become 0x00112233. The
                // fourth byte is ignored, and a later update overwrites an earlier one where they
                // overlap.
                pixels[static_cast<std::size_t>(u.y + row) * width + u.x + col] =
                    u.data[at] | (u.data[at + 1] << 8) | (u.data[at + 2] << 16);
            }
    return pixels;
}

// The expected picture for frame 0 of a pattern, row by row from the top, in the same order as
// framePixels(), so the two vectors can be compared directly.
std::vector<std::uint32_t> patternPixels(const std::string& pattern, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(TestPeer::TestPattern::pixel(pattern, x, y, 0));
    return pixels;
}

TEST(ProgramRun, a_still_sender_follows_commands_from_its_input)
{
    TestSupport::TempDir dir;
    const int port = TestSupport::freeLoopbackPort();
    TestSupport::ChildProcess sender(TestSupport::binDir() + "/test-sender",
                                     {"--port", std::to_string(port), "--size", "48x40", "--fps", "100", "--pattern",
                                      "gradient", "--still", "--commands"},
                                     {}, dir.path());
    ASSERT_TRUE(sender.waitFor([&] { return sender.out().find("listening on") != std::string::npos; }, 5000))
        << sender.out() << sender.err();

    {
        PeerTest::ReceiverClient client("SenderImpl:ssl -h 127.0.0.1 -p " + std::to_string(port));
        ASSERT_EQ(SecurityNS::Success, client.open());
        ASSERT_EQ(SecurityNS::Success, client.security()->authenticateAnonymous(client.contextId()));
        Sender::ISenderIntfPrx main;
        ASSERT_EQ(SecurityNS::Success, client.authorize(main));
        const Sender::ISenderDisplayIntfPrx display = main->getDisplayIntf();
        // Here n is the total number of frames since the client connected, not the number still to
        // come, so the calls must count 1, 2, 3, 4 without a gap. A failed wait is reported with
        // EXPECT because ASSERT cannot be used in a function that returns a value; at() then
        // throws if the frame is missing.
        auto frameAfterRequest = [&](std::size_t n) {
            display->requestImageUpdate(true);
            EXPECT_TRUE(client.servant().waitForFrames(n));
            return client.servant().frames().at(n - 1);
        };
        // Still: the first and the second frame are both frame 0.
        EXPECT_EQ(patternPixels("gradient", 48, 40), framePixels(frameAfterRequest(1), 48, 40));
        EXPECT_EQ(patternPixels("gradient", 48, 40), framePixels(frameAfterRequest(2), 48, 40));

        // The newline ends the command. The test waits for the "ok" answer before it asks for a
        // frame, as an earlier request could still be answered with the gradient.
        ASSERT_TRUE(sender.write("pattern checker\n"));
        ASSERT_TRUE(sender.waitFor([&] { return sender.out().find("ok: pattern checker") != std::string::npos; }))
            << sender.out() << sender.err();
        EXPECT_EQ(patternPixels("checker", 48, 40), framePixels(frameAfterRequest(3), 48, 40));

        // Two commands in one write. The unknown one must be answered with an error and must not
        // end the sender: frame 4 is requested after it and has to show the checker pattern, still
        // in force, at the new size of 32 by 16.
        ASSERT_TRUE(sender.write("size 32x16\nfly away\n"));
        EXPECT_TRUE(client.servant().waitForEvent("changeDisplayResolution 32x16"));
        ASSERT_TRUE(sender.waitFor([&] { return sender.out().find("error: unknown command") != std::string::npos; }))
            << sender.out() << sender.err();
        EXPECT_EQ(patternPixels("checker", 32, 16), framePixels(frameAfterRequest(4), 32, 16));
    }

    // The client is gone by now, so this also shows that commands are still read without a
    // receiver.
    ASSERT_TRUE(sender.write("quit\n"));
    EXPECT_EQ(0, sender.waitExit());
    EXPECT_NE(std::string::npos, sender.out().find("test-sender stopped")) << sender.out();
}

} // namespace
