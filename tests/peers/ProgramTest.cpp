// The test-sender program: its command line, and one run that accepts a
// receiver's connection and ends on SIGTERM.

#include "RecordingReceiver.h"

#include "ProgramOptions.h"
#include "ProgramRun.h"
#include "ChildProcess.h"
#include "TempDir.h"

#include <ISenderIntf.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>


namespace {

using TestPeer::ProgramOptions;

bool parse(std::vector<const char*> args, ProgramOptions& options, std::string& error)
{
    args.insert(args.begin(), "test-sender");
    return ProgramOptions::parse(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(ProgramOptionsParse, reads_every_option)
{
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--port", "5000", "--user", "alice", "--domain", "LAB", "--password", "pw", "--pattern",
                       "checker", "--codec", "jpegls", "--payload", "/tmp/frame.jls", "--fps", "2.5", "--size",
                       "640x480"},
                      options, error))
        << error;
    EXPECT_EQ(5000, options.port);
    EXPECT_EQ("checker", options.pattern);
    EXPECT_DOUBLE_EQ(2.5, options.fps);
    EXPECT_EQ(640, options.width);
    EXPECT_EQ(480, options.height);
    const TestPeer::SenderScript script = options.script();
    EXPECT_EQ(SecurityNS::AuthenticationMethods{SecurityNS::UserDomainPassword}, script.methods);
    EXPECT_EQ((ZyrCodec::CodecList{ZyrCodec::CodecJpegLs, ZyrCodec::CodecRaw}), script.codecs);
    EXPECT_EQ("LAB", script.domain);

    ProgramOptions anonymous;
    ASSERT_TRUE(parse({}, anonymous, error));
    EXPECT_EQ(42966, anonymous.port);
    EXPECT_EQ(SecurityNS::AuthenticationMethods{SecurityNS::Anonymous}, anonymous.script().methods);

    // Without a payload file the sender codes its pattern itself.
    ProgramOptions coded;
    ASSERT_TRUE(parse({"--codec", "jpegls"}, coded, error)) << error;
    EXPECT_TRUE(coded.payloadFile.empty());
    EXPECT_EQ((ZyrCodec::CodecList{ZyrCodec::CodecJpegLs, ZyrCodec::CodecRaw}), coded.script().codecs);
}

TEST(ProgramOptionsParse, refuses_bad_arguments)
{
    const std::vector<std::vector<const char*>> bad{
        {"--port", "0"},         {"--port", "65536"},     {"--port", "12ab"},    {"--port"},
        {"--fps", "0"},          {"--fps", "fast"},       {"--size", "640"},     {"--size", "0x480"},
        {"--size", "9000x10"},   {"--codec", "nc"},       {"--payload", "f"},    {"--pattern", "plaid"},
        {"--user", "alice"},     {"--frobnicate", "1"},
    };
    for (const auto& args : bad) {
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(ProgramRun, usage_errors_end_with_status_2)
{
    const auto result = TestSupport::runProgram(TestSupport::binDir() + "/test-sender", {"--codec", "nc"});
    EXPECT_EQ(2, result.exitStatus);
    EXPECT_NE(std::string::npos, result.err.find("usage: test-sender"));
}

// A port nobody listens on right now.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST(ProgramRun, accepts_an_anonymous_receiver_codes_jpegls_and_stops_on_sigterm)
{
    TestSupport::TempDir dir;
    const int port = freePort();
    TestSupport::ChildProcess sender(TestSupport::binDir() + "/test-sender",
                                     {"--port", std::to_string(port), "--size", "64x64", "--fps", "50", "--codec", "jpegls"},
                                     {}, dir.path());
    const bool listening = sender.waitFor(
        [&] { return sender.out().find("listening on") != std::string::npos; }, 5000);
    ASSERT_TRUE(listening) << sender.out() << sender.err();

    {
        PeerTest::ReceiverClient client("SenderImpl:ssl -h 127.0.0.1 -p " + std::to_string(port));
        EXPECT_EQ(SecurityNS::AuthenticationMethods{SecurityNS::Anonymous},
                  client.security()->getSupportedAuthenticationMethods());
        ASSERT_EQ(SecurityNS::Success, client.open());
        ASSERT_EQ(SecurityNS::Success, client.security()->authenticateAnonymous(client.contextId()));
        Sender::ISenderIntfPrx main;
        ASSERT_EQ(SecurityNS::Success, client.authorize(main));
        main->getCodecIntf()->setCodec(ZyrCodec::CodecJpegLs);
        main->getDisplayIntf()->requestImageUpdate(true);
        ASSERT_TRUE(client.servant().waitForFrames(1));
        // No payload file: the pattern itself, coded.
        EXPECT_EQ(static_cast<int>(ZyrCodec::CodecJpegLs), client.servant().frames().at(0).updates.at(0).codec);
    }

    sender.signal(SIGTERM);
    EXPECT_EQ(0, sender.waitExit());
    const std::string text = sender.out() + sender.err();
    EXPECT_NE(std::string::npos, text.find("Security.authenticateAnonymous(context-1 -> 0)")) << text;
    EXPECT_NE(std::string::npos, text.find("Display.requestImageUpdate(true)")) << text;
    EXPECT_NE(std::string::npos, text.find("test-sender stopped")) << text;
}

} // namespace
