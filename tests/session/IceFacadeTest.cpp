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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using SessionTest::startSender;
using TestPeer::SenderScript;

// What createSecurityContext gave: "context" and its kind, or the exception's type.
std::string outcomeOf(const std::function<SecurityNS::ReceiverSecurityContext*()>& create)
{
    // An exception of a type not caught below leaves this function and fails the test, so an
    // unexpected mapping cannot pass as a known outcome.
    try {
        // Takes ownership, so the context is destroyed once its kind is known.
        std::unique_ptr<SecurityNS::ReceiverSecurityContext> context(create());
        if (!context)
            return "no context";
        // The plug-in context derives from the general one, so only a dynamic cast tells them
        // apart.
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

// The script edit is applied on top of a full offer, so a row states only what it takes away or
// changes.
struct PluginCase
{
    const char* name;
    std::function<void(SenderScript&)> script;
    const char* authenticatorId;
    // Compared with the text that outcomeOf returns.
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

// Checks three things for each row: the kind of result, whether the sender's plug-in list was
// fetched, and the error line logged.
TEST_P(IceFacadePlugin, checks_the_authenticator_against_the_senders_offer)
{
    const PluginCase& c = GetParam();
    SenderScript script;
    script.methods = {SecurityNS::UserDomainPassword, SecurityNS::AuthenticatorPlugin};
    script.authenticatorPlugins = {"otp"};
    // Runs after the default offer is in place, so that a row can clear or replace parts of it.
    c.script(script);
    auto sender = startSender(script);
    TestSupport::LogCapture log(2);
    EXPECT_EQ(c.outcome, outcomeOf([&] {
                  return Receiver::IceFacade::Instance()->createSecurityContext(
                      "127.0.0.1", static_cast<unsigned int>(sender->port()), c.authenticatorId, "");
              }));
    // No fetch is expected when the id is empty or DEFAULT, nor from the sender that lacks the
    // operation.
    EXPECT_EQ(c.listAsked ? 1u : 0u, sender->log().count("Security.getAvailableAuthenticatorPlugins"));
    // An empty line means that no error at all may be logged. Otherwise the text continues
    // straight after the function name, which is why the rows begin with a colon or with
    // parentheses.
    if (*c.line)
        EXPECT_TRUE(log.contains(std::string("ERROR - IceFacade::createSecurityContext") + c.line)) << log.text();
    else
        EXPECT_FALSE(log.contains("ERROR - ")) << log.text();
    sender->stop();
}

const auto asOffered = [](SenderScript&) {};

// DEFAULT in capitals counts as naming no plug-in, yet OTP does not match the offered otp, so
// plug-in names are case-sensitive. The last row still lists otp but lacks the AuthenticatorPlugin
// method, which shows that being on the list is not enough.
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
    // The kernel completes TCP connections for a listening socket even though accept is never
    // called, so the client connects and then waits for handshake bytes that never come.
    SilentListener() : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        // Zero-initialised, so the port is 0 and the system picks a free one at bind.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The checks run in order and stop at the first failure, which leaves m_port at 0.
        // getsockname then overwrites address with the port actually assigned.
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 4) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        // A socket that was opened is closed even if bind or listen failed after it.
        if (m_socket >= 0)
            close(m_socket);
    }
    // A copy would close the same descriptor a second time.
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

// Needs no test sender, since each row is about failing to reach one.
class IceFacadeReach : public ::testing::TestWithParam<ReachCase>
{
};

TEST_P(IceFacadeReach, maps_the_failure_to_reach_the_sender)
{
    // Called for its effect; the returned communicator is not used here.
    SessionTest::facadeCommunicator();
    SilentListener silent;
    // Port 0 means the listener could not be set up, and the time-out row would then prove
    // nothing.
    ASSERT_NE(0u, silent.port());
    // Starts as the silent listener's port. The host function gets it by reference and must run
    // before the connect, because a row may replace it.
    unsigned int port = silent.port();
    const std::string host = GetParam().host(port);
    TestSupport::LogCapture log(2);
    EXPECT_EQ(GetParam().outcome, outcomeOf([&] {
                  return Receiver::IceFacade::Instance()->createSecurityContext(QString::fromStdString(host), port,
                                                                                "", "");
              }));
    // The rows give only the start of the message, so what follows is not checked.
    EXPECT_TRUE(log.contains(std::string("ERROR - ") + GetParam().line)) << log.text();
}

// The top-level domain invalid is reserved and never resolves, so the first row does not depend on
// the network's names.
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
                                    // Moves off the silent listener to a port where nothing
                                    // listens. With the old port this row would time out instead
                                    // of being refused.
                                    port = static_cast<unsigned int>(TestSupport::freeLoopbackPort());
                                    return "127.0.0.1";
                                },
                                "Ice::ConnectionRefusedException", "Exception trying to create the proxy "}),
    [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

} // namespace
