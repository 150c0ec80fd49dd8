#pragma once

#include "ChildProcess.h"
#include "TempDir.h"
#include "WithoutMachineEtcOpt.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AppTest {

// A test-sender program listening on a free loopback port (see its port()),
// with its output in a folder of its own.
class SenderProgram final
{
public:
    explicit SenderProgram(const std::vector<std::string>& options = {});
    SenderProgram(const SenderProgram&) = delete;
    SenderProgram& operator=(const SenderProgram&) = delete;

    // Waits until it says it listens.
    bool listening();
    // Writes line to its command input (it runs with --commands) and waits for
    // its "ok: line".
    bool command(const std::string& line);
    int port() const { return m_port; }
    TestSupport::ChildProcess& process() { return *m_process; }

private:
    TestSupport::TempDir m_dir;
    int m_port;
    std::unique_ptr<TestSupport::ChildProcess> m_process;
};

// A directory file naming the senders at ports, in order, for this user.
std::string directoryFile(TestSupport::TempDir& home, const std::vector<int>& ports);

// tralvic on server's display, with home as its home and settings.
std::map<std::string, std::string> receiverEnvironment(const TestSupport::XvfbServer& server,
                                                       const TestSupport::TempDir& home);

// A receiver program of the build (name: "tralvic" or "tralvic-driven") run
// with args and receiverEnvironment(server, home), its output in outputDir,
// finding none of the installation's files the machine may hold
// (TestSupport::WithoutMachineEtcOpt; a test asks REQUIRE_RECEIVER_PROGRAM()
// first).
class ReceiverProgram final : public TestSupport::ChildProcess
{
public:
    ReceiverProgram(const std::string& name, const std::vector<std::string>& args,
                    const TestSupport::XvfbServer& server, const TestSupport::TempDir& home,
                    const std::string& outputDir);
};

// Skips the test where a ReceiverProgram cannot run here.
#define REQUIRE_RECEIVER_PROGRAM()                                                                         \
    do {                                                                                                   \
        const std::string reason_ = TestSupport::WithoutMachineEtcOpt().skipReason();                     \
        if (!reason_.empty())                                                                              \
            GTEST_SKIP() << reason_;                                                                       \
    } while (0)

// The log of a tralvic run with receiverEnvironment(..., home).
std::string receiverLog(const TestSupport::TempDir& home);

// The last length characters of text, for a failure message.
std::string tail(const std::string& text, std::size_t length = 3000);

} // namespace AppTest
