// The gateway's endpoints, time-outs and proxy.

#include "AllocationH.h"
#include "GatewayTestSupport.h"
#include "SoapCall.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <future>
#include <openssl/ssl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using ostrel_dovra_clientlib::CxErrorDocument;
using ostrel_dovra_clientlib::CxHardwareRecord;
using ostrel_dovra_clientlib::CxRedirectDocument;
using ostrel_dovra_clientlib::CxRedirectResultV3;
using ostrel_dovra_clientlib::CxSoapTimeouts;

using namespace GatewayTest;
using ostrel_dovra_clientlib::CxCommunication;

namespace {

struct UrlCase
{
    const char* typed;
    int isClient;
    const char* rewritten; // what SetUrl leaves in its argument
    const char* url;
    const char* api;
    const char* secureApi;
};

class EndpointsFromAddress : public ::testing::TestWithParam<UrlCase>
{
};

// The three endpoints, as the gateway names them in its debug lines when it
// is made and whenever its address is set.
TEST_P(EndpointsFromAddress, follow_the_typed_address)
{
    const UrlCase& c = GetParam();
    LogRecorder log;
    Gateway gateway(c.typed, nullptr, "", c.isClient);
    const std::vector<std::string> endpoints = {std::string("m_Url = ") + c.url + "\n",
                                                std::string("m_Url_TarnixApi = ") + c.api + "\n",
                                                std::string("m_Url_SecureTarnixApi = ") + c.secureApi + "\n"};
    for (const std::string& line : endpoints)
        EXPECT_TRUE(log.Has(line)) << line;
    log.Clear();
    std::string argument = c.typed;
    gateway.SetUrl(argument);
    EXPECT_EQ(c.rewritten, argument);
    EXPECT_EQ(endpoints, log.Lines());
}

// The alert lines name the server as the user typed it, capitals and all.
TEST(GatewaySetUp, alerts_name_the_address_as_typed)
{
    RefusingPort port;
    const std::string typed = "HTTP://127.0.0.1:" + std::to_string(port.Port());
    Gateway gateway(typed);
    LogRecorder log;
    EXPECT_EQ(ostrel_dovra_clientlib::CxErrorDocument, gateway.GetAssignmentV1("alice").DocumentType);
    EXPECT_TRUE(log.Has("ALERT: The Tarnix Server located at " + typed + " is not responding or is misconfigured\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Gateway, EndpointsFromAddress,
    ::testing::Values(
        UrlCase{"HTTPS://Host:8443/x/y", 1, "https://host:8443/x/y/", "https://host:8443/client/query.asmx",
                "https://host:8443/api/api.asmx", "https://host:8443/api/api.asmx"},
        UrlCase{"host", 0, "http://host/", "http://host/resource/query.asmx", "http://host/api/api.asmx",
                "https://host/api/api.asmx"},
        UrlCase{"Alloc.Example:8080/some/path", 1, "http://alloc.example:8080/some/path/",
                "http://alloc.example:8080/client/query.asmx", "http://alloc.example:8080/api/api.asmx",
                "https://alloc.example:8080/api/api.asmx"},
        UrlCase{"ftp://files.example/x", 1, "http://ftp://files.example/x/", "http://ftp:/client/query.asmx",
                "http://ftp:/api/api.asmx", "https://ftp:/api/api.asmx"},
        UrlCase{"", 0, "http://", "http:///resource/query.asmx", "http:///api/api.asmx",
                "https:///api/api.asmx"}));

// A zero keeps the runtime's value (no limit), the others apply to every
// call; the locale goes out as LCID with only its low 16 bits.
TEST(GatewaySetUp, time_outs_of_zero_keep_the_runtime_values_and_lcid_keeps_16_bits)
{
    // No receive limit with {0, 0, 20}: a late reply is read. One of a
    // second with {0, 1, 0}: a reply the service holds back ends the call.
    auto service = StartService("user alice\nassignment alice name=desk1 address=10.0.0.5\nuser bob\n"
                                "on * user=alice delay 1500\non * user=bob hold\n");
    const CxSoapTimeouts connectOnly{0, 0, 20};
    EXPECT_EQ(CxRedirectDocument, Gateway(service->Url(), &connectOnly, "").GetAssignmentV1("alice").DocumentType);
    const CxSoapTimeouts receiveOnly{0, 1, 0};
    const ostrel_dovra_clientlib::CxRedirectResult late =
        Gateway(service->Url(), &receiveOnly, "").GetAssignmentV1("bob");
    service->ReleaseHeld();
    EXPECT_EQ(CxErrorDocument, late.DocumentType);
    EXPECT_EQ("*CONN*", late.Error);

    // A connect that is never answered ends at the connect limit.
    UnansweredPort unanswered;
    const CxSoapTimeouts connectInOne{0, 0, 1};
    const ostrel_dovra_clientlib::CxRedirectResult unreached =
        Gateway("127.0.0.1:" + std::to_string(unanswered.Port()), &connectInOne, "").GetAssignmentV1("alice");
    EXPECT_EQ("*CONN*", unreached.Error);

    auto plain = StartService("user alice\n");
    CxCommunication sending(plain->Url(), "1.0", 0x12345, 1, nullptr, nullptr);
    sending.GetAssignmentV1("alice");
    EXPECT_NE(std::string::npos, RequestBody(*plain, "RequestRedirectL").find("<wsdovra:LCID>9029</wsdovra:LCID>"));
}

// Accepts one connection on loopback and keeps what came before the end of
// the request's headers.
class HeaderCatcher
{
public:
    HeaderCatcher() { m_headers = std::async(std::launch::async, [this] { return Catch(); }); }
    int Port() const { return m_listener.Port(); }
    std::string Headers() { return m_headers.get(); }

private:
    std::string Catch()
    {
        const int connection = m_listener.Accept();
        if (connection < 0)
            return std::string();
        std::string received;
        char buffer[1024];
        while (received.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            received.append(buffer, static_cast<size_t>(got));
        }
        close(connection);
        return received.substr(0, received.find("\r\n\r\n"));
    }

    LoopbackSocket m_listener{true};
    std::future<std::string> m_headers;
};

TEST(GatewaySetUp, the_proxy_form_posts_through_the_proxy_and_later_gateways_go_direct)
{
    HeaderCatcher proxy;
    {
        CxCommunication viaProxy("allocation.invalid:8080", "127.0.0.1", proxy.Port(), "1.0", 1033, 1, nullptr,
                                 nullptr);
        EXPECT_EQ(CxErrorDocument, viaProxy.GetAssignmentV1("alice").DocumentType);
    }
    const std::string headers = proxy.Headers();
    EXPECT_EQ(0u, headers.find("POST http://allocation.invalid:8080/client/query.asmx HTTP/1.1")) << headers;

    auto service = StartService("user alice\nassignment alice name=desk1 address=10.0.0.5\n");
    Gateway direct(service->Url());
    EXPECT_EQ(CxRedirectDocument, direct.GetAssignmentV1("alice").DocumentType);
}

// Takes one connection (over TLS: completes the handshake), reads a little of
// the request and hangs up while the client still writes: first its end of
// the connection (the client's socket then waits to close), then the rest,
// with the request unread, which resets the connection.
class HangingUpServer
{
public:
    explicit HangingUpServer(bool tls)
        : m_tls(tls)
    {
        m_done = std::async(std::launch::async, [this] { Serve(); });
    }
    ~HangingUpServer() { m_done.wait(); }
    int Port() const { return m_listener.Port(); }

private:
    void Serve()
    {
        const int connection = m_listener.Accept();
        if (connection < 0)
            return;
        SSL_CTX* context = nullptr;
        SSL* ssl = nullptr;
        if (m_tls) {
            context = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_chain_file(context, Certificate().ServerPem().c_str());
            SSL_CTX_use_PrivateKey_file(context, Certificate().ServerPem().c_str(), SSL_FILETYPE_PEM);
            ssl = SSL_new(context);
            SSL_set_fd(ssl, connection);
            SSL_accept(ssl);
        }
        char some[4096];
        pollfd reading{connection, POLLIN, 0};
        if (poll(&reading, 1, 30000) == 1)
            recv(connection, some, sizeof some, 0);
        shutdown(connection, SHUT_WR);
        usleep(200000);
        close(connection);
        if (ssl)
            SSL_free(ssl);
        if (context)
            SSL_CTX_free(context);
    }

    bool m_tls;
    LoopbackSocket m_listener{true};
    std::future<void> m_done;
};

TEST(GatewaySetUp, a_server_that_hangs_up_during_a_long_request_does_not_end_the_client)
{
    CxHardwareRecord large;
    large.NetworkAddresses.assign(200000, "10.200.200.200");
    for (const bool tls : {false, true}) {
        HangingUpServer server(tls);
        Gateway gateway(std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(server.Port()));
        const CxRedirectResultV3 result = gateway.GetAssignmentV3("alice", large, "Staff", 0, 3, 0);
        EXPECT_EQ(CxErrorDocument, result.DocumentType) << tls;
    }
    // The signal is neither left pending nor left blocked on this thread.
    sigset_t set;
    sigpending(&set);
    EXPECT_EQ(0, sigismember(&set, SIGPIPE));
    pthread_sigmask(SIG_BLOCK, nullptr, &set);
    EXPECT_EQ(0, sigismember(&set, SIGPIPE));
}

} // namespace

namespace {

// A call whose connect failed has closed the socket it made; until it opens
// one of its own again, that number may belong to another connection of the
// process (the runtime may still hold it meanwhile), and ending the call
// leaves that connection alone.
TEST(SoapCallEnd, leaves_alone_a_number_it_closed_after_a_failed_open)
{
    SoapCall call{SoapContextSettings()};
    RefusingPort refusing;
    LoopbackSocket listening(true);
    const int next = ::open("/dev/null", O_RDONLY); // the number the call's socket will get
    ASSERT_GE(next, 0);
    ::close(next);
    const std::string endpoint =
        "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/client/query.asmx";
    ASSERT_FALSE(soap_valid_socket(call.OnOpen(endpoint.c_str(), "127.0.0.1", refusing.Port())));

    const int mine = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(listening.Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::connect(mine, reinterpret_cast<sockaddr*>(&to), sizeof to));
    ASSERT_EQ(next, ::dup2(mine, next)); // another connection now holds the number
    call.Soap()->socket = next;
    call.Abort();
    EXPECT_EQ(1, ::send(next, "x", 1, MSG_NOSIGNAL))
        << "the connection was shut: " << strerror(errno);
    ::close(next);
    if (mine != next)
        ::close(mine);
}

} // namespace
