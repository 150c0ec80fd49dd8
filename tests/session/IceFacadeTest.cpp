// The Ice facade's security context against the loopback test sender: the
// authenticator plug-in check, and how a host that does not resolve or does not
// answer becomes the connect failure the session reports.

#include "SessionFixture.h"

#include "AuthPluginReceiverSecurityContext.h"
#include "ConnectExceptions.h"
#include "ConnectFailureExceptions.h"
#include "IceFacade.h"
#include "LogCapture.h"
#include "ProgramRun.h"
#include "ReceiverSecurityContext.h"

#include <gtest/gtest.h>

#include <Ice/Communicator.h>
#include <Ice/Properties.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

using SessionTest::startSender;
using TestPeer::SenderScript;

// What createSecurityContext gave: "context" and its kind, or the exception's type.
std::string outcomeOf(const std::function<SecurityNS::ReceiverSecurityContext*()>& create)
{
    try {
        std::unique_ptr<SecurityNS::ReceiverSecurityContext> context(create());
        if (!context)
            return "no context";
        return dynamic_cast<SecurityNS::AuthPluginReceiverSecurityContext*>(context.get()) ? "plugin context"
                                                                                           : "context";
    } catch (const ZyrUtilities::AuthenticatorNotFoundException&) {
        return "AuthenticatorNotFound";
    } catch (const ZyrUtilities::OperationNotSupportedException&) {
        return "OperationNotSupported";
    } catch (const ZyrUtilities::DnsLookupFailureException&) {
        return "DnsLookupFailure";
    } catch (const ZyrUtilities::ConnectTimeoutException&) {
        return "ConnectTimeout";
    } catch (const Ice::ConnectionRefusedException&) {
        return "Ice::ConnectionRefusedException";
    }
}

struct PluginCase
{
    const char* name;
    std::function<void(SenderScript&)> script;
    const char* authenticatorId;
    std::string outcome;
    bool listAsked;  // the sender was asked for its plug-ins
    const char* line; // the ERROR line, if any
};

void PrintTo(const PluginCase& c, std::ostream* out)
{
    *out << c.name;
}

class IceFacadePlugin : public ::testing::TestWithParam<PluginCase>
{
};

TEST_P(IceFacadePlugin, checks_the_authenticator_against_the_senders_offer)
{
    const PluginCase& c = GetParam();
    SenderScript script;
    script.methods = {SecurityNS::UserDomainPassword, SecurityNS::AuthenticatorPlugin};
    script.authenticatorPlugins = {"otp"};
    c.script(script);
    auto sender = startSender(script);
    TestSupport::LogCapture log(2);
    EXPECT_EQ(c.outcome, outcomeOf([&] {
                  return Receiver::IceFacade::Instance()->createSecurityContext(
                      "127.0.0.1", static_cast<unsigned int>(sender->port()), c.authenticatorId, "");
              }));
    EXPECT_EQ(c.listAsked ? 1u : 0u, sender->log().count("Security.getAvailableAuthenticatorPlugins"));
    if (*c.line)
        EXPECT_TRUE(log.contains(std::string("ERROR - IceFacade::createSecurityContext") + c.line)) << log.text();
    else
        EXPECT_FALSE(log.contains("ERROR - ")) << log.text();
    sender->stop();
}

const auto asOffered = [](SenderScript&) {};

INSTANTIATE_TEST_SUITE_P(
    Table, IceFacadePlugin,
    ::testing::Values(
        PluginCase{"none_named", asOffered, "", "context", false, ""},
        PluginCase{"default_in_capitals", asOffered, "DEFAULT", "context", false, ""},
        PluginCase{"offered", asOffered, "otp", "plugin context", true, ""},
        PluginCase{"offered_in_other_case", asOffered, "OTP", "AuthenticatorNotFound", true,
                   ": Authenticator unavailable with the sender."},
        PluginCase{"none_offered", [](SenderScript& s) { s.authenticatorPlugins.clear(); }, "otp",
                   "AuthenticatorNotFound", true, ": Authenticator unavailable with the sender."},
        PluginCase{"sender_without_the_list",
                   [](SenderScript& s) { s.missingOperations.insert("getAvailableAuthenticatorPlugins"); }, "otp",
                   "OperationNotSupported", false, "(): Plugin authentication not supported by Lumo sender. "},
        PluginCase{"plugin_logon_not_offered", [](SenderScript& s) { s.methods = {SecurityNS::UserDomainPassword}; },
                   "otp", "AuthenticatorNotFound", true, ": Plugin authentication unavailable with the sender."}),
    [](const ::testing::TestParamInfo<PluginCase>& info) { return std::string(info.param.name); });

// A TCP port on loopback that takes connections into its backlog and never
// answers: the SSL handshake of a connect waits there until it times out.
class SilentListener
{
public:
    SilentListener() : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 4) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        if (m_socket >= 0)
            close(m_socket);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    unsigned int port() const { return m_port; }

private:
    int m_socket;
    unsigned int m_port = 0;
};

struct ReachCase
{
    const char* name;
    std::function<std::string(unsigned int& port)> host; // may set the port
    std::string outcome;
    const char* line;
};

void PrintTo(const ReachCase& c, std::ostream* out)
{
    *out << c.name;
}

class IceFacadeReach : public ::testing::TestWithParam<ReachCase>
{
};

TEST_P(IceFacadeReach, maps_the_failure_to_reach_the_sender)
{
    SessionTest::facadeCommunicator();
    SilentListener silent;
    ASSERT_NE(0u, silent.port());
    unsigned int port = silent.port();
    const std::string host = GetParam().host(port);
    TestSupport::LogCapture log(2);
    EXPECT_EQ(GetParam().outcome, outcomeOf([&] {
                  return Receiver::IceFacade::Instance()->createSecurityContext(QString::fromStdString(host), port,
                                                                                "", "");
              }));
    EXPECT_TRUE(log.contains(std::string("ERROR - ") + GetParam().line)) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Table, IceFacadeReach,
    ::testing::Values(ReachCase{"host_does_not_resolve", [](unsigned int&) { return "sender.invalid"; },
                                "DnsLookupFailure", "DNS Error looking up host "},
                      // The communicator's connect time-out (5 s) passes.
                      ReachCase{"sender_never_answers", [](unsigned int&) { return "127.0.0.1"; }, "ConnectTimeout",
                                "Connect timed out to host "},
                      // A refused connection keeps its own Ice exception.
                      ReachCase{"nobody_listening",
                                [](unsigned int& port) {
                                    port = static_cast<unsigned int>(TestSupport::freeLoopbackPort());
                                    return "127.0.0.1";
                                },
                                "Ice::ConnectionRefusedException", "Exception trying to create the proxy "}),
    [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

// This process's established TCP connections to a loopback port.
int establishedTo(unsigned int port)
{
    std::set<std::string> ours;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(fds)) {
            char target[128] = {};
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("socket:[", 0) == 0)
                ours.insert(std::string(target).substr(8, std::string(target).size() - 9));
        }
        closedir(fds);
    }
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    int count = 0;
    char remotePort[8];
    std::snprintf(remotePort, sizeof remotePort, "%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (state == "01" && remote.substr(remote.find(':') + 1) == remotePort && ours.count(inode))
            ++count;
    }
    return count;
}

// The link a directory start-up begins while it builds its windows is the one
// the connect then uses: one connection, made before any call.
TEST(IceFacadeConnectAhead, starts_the_link_the_connect_then_uses)
{
    SenderScript script;
    auto sender = startSender(script);
    const unsigned int port = static_cast<unsigned int>(sender->port());
    const Ice::PropertiesPtr properties = SessionTest::facadeCommunicator()->getProperties();
    const std::string proxyBefore = properties->getProperty("Sender.Proxy");
    Receiver::IceFacade::Instance()->connectAhead("127.0.0.1", port);
    EXPECT_EQ(proxyBefore, properties->getProperty("Sender.Proxy"));
    for (int i = 0; i < 1000 && establishedTo(port) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(1, establishedTo(port)) << "no link started";
    EXPECT_TRUE(sender->log().calls().empty()) << "a call was made";
    std::unique_ptr<SecurityNS::ReceiverSecurityContext> context(
        Receiver::IceFacade::Instance()->createSecurityContext("127.0.0.1", port, "", ""));
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(1, establishedTo(port)) << "the connect made a link of its own";
    context.reset();
    sender->stop();
}

TEST(IceFacadeConnectAhead, does_nothing_for_an_address_a_connect_would_refuse)
{
    SessionTest::facadeCommunicator();
    TestSupport::LogCapture log(2);
    Receiver::IceFacade::Instance()->connectAhead("bad host;rm", 42966);
    Receiver::IceFacade::Instance()->connectAhead("127.0.0.1", 0);
    EXPECT_FALSE(log.contains("ERROR - ")) << log.text();
}

} // namespace
