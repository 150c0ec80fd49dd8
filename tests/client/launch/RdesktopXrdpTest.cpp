// The rdesktop launcher with Debian's real rdesktop against a real RDP server
// on loopback (xrdp, started by the test with a configuration of its own):
// the user, domain and password of the command line and standard input reach
// the server, the assignment is Connected while rdesktop runs, and a
// disconnect request ends it. Skipped with a message where xrdp is missing
// or cannot start here (its keys unreadable by a user other than root).

#include "ChildProcess.h"
#include "CxPasswordHelper.h"
#include "CxRdpClient.h"
#include "LaunchTestSupport.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using ostrel_dovra_clientlib::CxSessionSettings;

using namespace LaunchTest;
using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_clientlib::CxRdpClient;

namespace {

// The command line of this process's child that runs an rdesktop, from the
// process table; empty when there is none.
std::vector<std::string> rdesktopCommandLine()
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return {};
    std::vector<std::string> found;
    while (const dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat;
        std::getline(std::ifstream("/proc/" + name + "/stat"), stat);
        const size_t close = stat.rfind(')'); // the name may hold blanks and brackets
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        int parent = 0;
        if (!(rest >> state >> parent) || parent != getpid())
            continue;
        std::ifstream cmdline("/proc/" + name + "/cmdline");
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(cmdline, argument, '\0');)
            arguments.push_back(argument);
        if (!arguments.empty() && arguments.front().find("rdesktop") != std::string::npos) {
            found = arguments;
            break;
        }
    }
    closedir(proc);
    return found;
}

const char* const Xrdp = "/usr/sbin/xrdp";

bool listening(const std::string& address, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    const bool open = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    close(fd);
    return open;
}

// xrdp on address:3389 (the port rdesktop is always given), standard RDP
// security (no certificate for rdesktop to ask about), logging to dir.
std::string xrdpConfiguration(const TestSupport::TempDir& dir, const std::string& address)
{
    std::string text = TestSupport::readFile("/etc/xrdp/xrdp.ini");
    text = std::regex_replace(text, std::regex("\nport=3389"), "\nport=tcp://" + address + ":3389");
    text = std::regex_replace(text, std::regex("\nsecurity_layer=[^\n]*"), "\nsecurity_layer=rdp");
    text = std::regex_replace(text, std::regex("\nLogFile=[^\n]*"), "\nLogFile=" + dir.file("xrdp.log"));
    text = std::regex_replace(text, std::regex("\nLogLevel=[^\n]*"), "\nLogLevel=DEBUG");
    text = std::regex_replace(text, std::regex("\nEnableSyslog=[^\n]*"), "\nEnableSyslog=false");
    return dir.write("xrdp.ini", text);
}

TEST(RdesktopWithXrdp, the_real_rdesktop_logs_the_user_on_to_a_real_rdp_server_until_disconnected)
{
    if (access(Xrdp, X_OK) != 0 || access("/etc/xrdp/xrdp.ini", R_OK) != 0)
        GTEST_SKIP() << "xrdp is not installed";
    // Standard RDP security needs the server's RSA keys, which only root and
    // xrdp's own account may read.
    if (access("/etc/xrdp/rsakeys.ini", R_OK) != 0)
        GTEST_SKIP() << "xrdp's keys (/etc/xrdp/rsakeys.ini) are not readable by this user";
    if (!CxRdpClient().IsAvailable())
        GTEST_SKIP() << "no usable rdesktop";
    TestSupport::XvfbServer x({"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!x.running())
        GTEST_SKIP() << "Xvfb is not available";
    // A loopback address of this run's own, so that no other RDP server on
    // port 3389 is in the way.
    const std::string address = "127.0.37." + std::to_string(2 + getpid() % 250);
    TestSupport::TempDir dir;
    TestSupport::ChildProcess server(Xrdp, {"-n", "-c", xrdpConfiguration(dir, address)}, {}, dir.path());
    if (!server.waitFor([&] { return listening(address, 3389); }, 15000))
        GTEST_SKIP() << "xrdp could not start as this user: " << server.err()
                     << TestSupport::readFile(dir.file("xrdp.log"));

    EnvironmentGuard display("DISPLAY", x.name().c_str());
    LaunchApplication application;
    RegisteredQueue queue;
    CxPasswordHelper::GetInstance()->Reset();
    CxPasswordHelper::GetInstance()->SetPassword("alice", "pw-on-stdin");
    CxAssignment a = queue.AddActive(address, 1);
    CxSessionSettings settings;
    settings.FullScreen = 0;
    settings.Width = 800, settings.Height = 600;
    CxRdpClient launcher(settings, "alice", "CORP");
    std::string errorText = "x";
    auto result = std::async(std::launch::async, [&] { return launcher.Connect(a, errorText); });

    const auto log = [&] { return TestSupport::readFile(dir.file("xrdp.log")); };
    ASSERT_TRUE(WaitFor([&] { return log().find("Client supplied username: alice") != std::string::npos; }, 60000))
        << log();
    const std::string text = log();
    EXPECT_NE(std::string::npos, text.find("Client supplied domain: CORP"));
    EXPECT_NE(std::string::npos, text.find("Client requested auto logon")) << "the password came with it";
    EXPECT_EQ(std::string::npos, text.find("pw-on-stdin"));
    EXPECT_EQ(CxAssignmentState::Connected, queue->GetAssignmentState(a.m_SessionId));
    const std::vector<std::string> args = rdesktopCommandLine();
    ASSERT_FALSE(args.empty()) << "no rdesktop child";
    EXPECT_EQ(address + ":3389", args.back());
    EXPECT_EQ("/usr/bin/rdesktop", args.front());

    // Still connected a moment later: rdesktop did not give up.
    WaitFor([] { return false; }, 1000);
    EXPECT_EQ(std::future_status::timeout, result.wait_for(std::chrono::seconds(0)));
    queue->SetAssignmentDisconnected(a.m_SessionId);
    ASSERT_TRUE(WaitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(result.get());
    EXPECT_EQ("", errorText);
    EXPECT_EQ(CxAssignmentState::Disconnected, queue->GetAssignmentState(a.m_SessionId));
}

} // namespace
