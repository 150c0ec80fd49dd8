// The test-sender program: its command line, and one run that accepts a
// receiver's connection and ends on SIGTERM.

#include "RecordingReceiver.h"

#include "ProgramOptions.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <ISenderIntf.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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
}

TEST(ProgramOptionsParse, refuses_bad_arguments)
{
    const std::vector<std::vector<const char*>> bad{
        {"--port", "0"},         {"--port", "65536"},     {"--port", "12ab"},    {"--port"},
        {"--fps", "0"},          {"--fps", "fast"},       {"--size", "640"},     {"--size", "0x480"},
        {"--size", "9000x10"},   {"--codec", "nc"},       {"--codec", "jpegls"}, {"--pattern", "plaid"},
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

TEST(ProgramRun, accepts_an_anonymous_receiver_and_stops_on_sigterm)
{
    TestSupport::TempDir dir;
    const std::string out = dir.file("out.txt");
    const int port = freePort();
    const std::string program = TestSupport::binDir() + "/test-sender";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        const std::string portText = std::to_string(port);
        execl(program.c_str(), "test-sender", "--port", portText.c_str(), "--size", "64x64", "--fps", "50",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    bool listening = false;
    for (int i = 0; i < 250 && !listening; ++i) {
        listening = TestSupport::readFile(out).find("listening on") != std::string::npos;
        if (!listening)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(listening) << TestSupport::readFile(out);

    {
        PeerTest::ReceiverClient client("SenderImpl:ssl -h 127.0.0.1 -p " + std::to_string(port));
        EXPECT_EQ(SecurityNS::AuthenticationMethods{SecurityNS::Anonymous},
                  client.security()->getSupportedAuthenticationMethods());
        ASSERT_EQ(SecurityNS::Success, client.open());
        ASSERT_EQ(SecurityNS::Success, client.security()->authenticateAnonymous(client.contextId()));
        Sender::ISenderIntfPrx main;
        ASSERT_EQ(SecurityNS::Success, client.authorize(main));
        main->getDisplayIntf()->requestImageUpdate(true);
        EXPECT_TRUE(client.servant().waitForFrames(1));
    }

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    const std::string text = TestSupport::readFile(out);
    EXPECT_NE(std::string::npos, text.find("Security.authenticateAnonymous(context-1 -> 0)")) << text;
    EXPECT_NE(std::string::npos, text.find("Display.requestImageUpdate(true)")) << text;
    EXPECT_NE(std::string::npos, text.find("test-sender stopped")) << text;
}

} // namespace
