// test-sender: the loopback sender that scripts/run connects the receiver to.

#include "BufferReuse.h"
#include "PeerProgram.h"
#include "ProgramOptions.h"
#include "SenderCommand.h"
#include "TestSender.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// One line on standard output in one write, whole beside the call log's lines
// that other threads write there.
void answer(const std::string& text)
{
    std::cout << text + "\n" << std::flush;
}

// Reads commands from standard input until it ends; "quit" stops the program as
// SIGTERM does. Runs on a thread of its own, left behind at exit.
void readCommands(TestPeer::TestSender& sender)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        TestPeer::SenderCommand command;
        std::string error;
        if (!TestPeer::SenderCommand::parse(line, command, error)) {
            answer("error: " + error);
            continue;
        }
        if (command.kind == TestPeer::SenderCommand::Quit) {
            answer("ok: " + line);
            kill(getpid(), SIGTERM);
            return;
        }
        try {
            command.apply(sender);
            answer("ok: " + line);
        } catch (const std::exception& e) {
            // A size change with no receiver connected still takes effect.
            answer("ok: " + line + " (" + e.what() + ")");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The frames' messages reuse the buffers the last ones freed.
    ZyrUtilities::keepFreedLargeBuffers();
    TestPeer::ProgramOptions options;
    const int status = TestPeer::parseProgramOptions("test-sender", argc, argv, options);
    if (status >= 0)
        return status;
    const sigset_t signals = TestPeer::blockTerminationSignals();

    TestPeer::SenderOptions senderOptions;
    senderOptions.port = options.port;
    senderOptions.answerRequests = true;
    senderOptions.fps = options.fps;
    senderOptions.syncPulseMs = 1000;
    senderOptions.animateCursor = true;
    senderOptions.onewayStrips = options.onewayStrips;
    // Two frames' messages: the first frames go out without page faults.
    senderOptions.pumpHeap = 2u * static_cast<std::size_t>(options.width) * static_cast<std::size_t>(options.height) * 4u;
    TestPeer::TestSender sender(senderOptions, options.script());
    try {
        sender.frames().setPattern(options.pattern);
        sender.frames().setStill(options.still);
        if (!options.payloadFile.empty())
            sender.frames().setPayload(ZyrCodec::CodecJpegLs,
                                       TestPeer::FrameSource::readPayloadFile(options.payloadFile));
        sender.log().setEcho(&std::cout);
        sender.log().setRecording(false);
        sender.start();
    } catch (const std::exception& e) {
        sender.log().setEcho(nullptr);
        std::cerr << "test-sender: " << e.what() << std::endl;
        return 1;
    }
    std::cout << "test-sender listening on " << sender.endpoint() << " ("
              << (options.user.empty() ? "anonymous logon" : "user " + options.user) << ", " << options.codec
              << ", " << options.width << "x" << options.height << ")" << std::endl;

    if (options.commands)
        std::thread(readCommands, std::ref(sender)).detach();

    const int received = TestPeer::waitForTerminationSignal(signals);
    std::cout << "test-sender stopping on signal " << received << std::endl;
    sender.stop();
    sender.log().setEcho(nullptr);
    std::cout << "test-sender stopped" << std::endl;
    return 0;
}
