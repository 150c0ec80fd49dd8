// The receiver's TLS link to its senders, made by initializeReceiverCommunicator
// with its own OpenSSL context: the same anonymous Diffie-Hellman over TLS 1.2
// where it connects and where it accepts, the IceSSL.* values of the property
// set carried into the context, clear refusals of values OpenSSL cannot use,
// and Ice noticing every record the peeking reads hold.

#include "CallRecorder.h"
#include "IceProperties.h"
#include "PeekingSocketBio.h"
#include "ProgramRun.h"
#include "ReceiverCommunicator.h"
#include "TempDir.h"
#include "TestCommunicator.h"

#include <Ice/Ice.h>
#include <IceSSL/ConnectionInfo.h>

#include <openssl/bio.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using TestSupport::CallRecorder;
using TestSupport::CallRecorderPtr;
using TestSupport::TempDir;
using TestSupport::TestCommunicator;
using TestSupport::Transport;

namespace {

// The receiver's main communicator: its own properties, then `overrides` as a
// site configuration file would set them.
Ice::CommunicatorPtr receiverCommunicator(const std::map<std::string, std::string>& overrides = {})
{
    Ice::InitializationData init;
    init.properties = Receiver::initIceProperties();
    for (const auto& [name, value] : overrides)
        init.properties->setProperty(name, value);
    return Receiver::initializeReceiverCommunicator(init);
}

// Destroys a communicator when the test ends, however it ends.
struct Destroyer
{
    Ice::CommunicatorPtr communicator;
    ~Destroyer()
    {
        if (communicator)
            communicator->destroy();
    }
};

std::string cipherOf(const Ice::ConnectionPtr& connection)
{
    for (Ice::ConnectionInfoPtr info = connection->getInfo(); info; info = info->underlying)
        if (const IceSSL::ConnectionInfoPtr ssl = IceSSL::ConnectionInfoPtr::dynamicCast(info))
            return ssl->cipher;
    return "";
}

std::size_t certificatesOf(const Ice::ConnectionPtr& connection)
{
    for (Ice::ConnectionInfoPtr info = connection->getInfo(); info; info = info->underlying)
        if (const IceSSL::ConnectionInfoPtr ssl = IceSSL::ConnectionInfoPtr::dynamicCast(info))
            return ssl->certs.size();
    return 0;
}


void call(const Ice::ObjectPrx& proxy, const std::string& operation, std::size_t bytes = 0)
{
    std::vector<Ice::Byte> out;
    Ice::OutputStream params(proxy->ice_getCommunicator(), Ice::Encoding_1_0);
    params.startEncapsulation(Ice::Encoding_1_0, Ice::DefaultFormat);
    params.write(std::vector<Ice::Byte>(bytes, 0x5A));
    params.endEncapsulation();
    std::vector<Ice::Byte> in;
    params.finished(in);
    proxy->ice_invoke(operation, Ice::Normal, in, out);
}

// Where the receiver meets a sender: it connects to the sender's adapter, or
// the sender connects to the receiver's own "Receiver" adapter (ssl -p 0).
enum class Side
{
    Connects,
    Accepts
};

std::string sideName(const ::testing::TestParamInfo<Side>& info)
{
    return info.param == Side::Connects ? "receiver_connects" : "receiver_accepts";
}

// A receiver communicator and a sender stand-in on loopback ssl, a CallRecorder on
// the receiving end of the side under test; `to` reaches it.
struct LinkedPair
{
    LinkedPair(Side side, const std::map<std::string, std::string>& overrides = {},
               const std::vector<std::string>& senderProperties = {})
        : sender(Transport::Ssl, senderProperties), recorder(new CallRecorder("block"))
    {
        receiver.communicator = receiverCommunicator(overrides);
        if (side == Side::Accepts) {
            Ice::ObjectAdapterPtr adapter = receiver.communicator->createObjectAdapter("Receiver");
            const Ice::ObjectPrx proxy = adapter->addWithUUID(recorder);
            adapter->activate();
            to = sender.get()->stringToProxy(receiver.communicator->proxyToString(proxy));
            return;
        }
        // The sender calls back over the connection the receiver made, as a
        // sender calls a receiver's display callback.
        Ice::ObjectAdapterPtr senderAdapter =
            sender.get()->createObjectAdapterWithEndpoints("", sender.loopbackEndpoints());
        const CallRecorderPtr hello = new CallRecorder("block");
        const Ice::ObjectPrx helloProxy = senderAdapter->addWithUUID(hello);
        senderAdapter->activate();
        Ice::ObjectAdapterPtr callbacks = receiver.communicator->createObjectAdapter("");
        const Ice::Identity identity = callbacks->addWithUUID(recorder)->ice_getIdentity();
        const Ice::ObjectPrx atSender =
            receiver.communicator->stringToProxy(sender.get()->proxyToString(helloProxy));
        atSender->ice_getConnection()->setAdapter(callbacks);
        call(atSender, "hello");
        to = hello->connection()->createProxy(identity);
    }

    Destroyer receiver;
    TestCommunicator sender;
    CallRecorderPtr recorder;
    Ice::ObjectPrx to;
};

class ReceiverTlsLink : public ::testing::TestWithParam<Side>
{
};

TEST_P(ReceiverTlsLink, negotiates_anonymous_diffie_hellman_over_tls_1_2)
{
    LinkedPair pair(GetParam());
    call(pair.to, "ping");
    ASSERT_TRUE(pair.recorder->waitFor("ping"));
    // An anonymous suite of TLS 1.2 (GCM suites exist from 1.2 on; 1.3 names its
    // suites TLS_*), the same seen from both ends.
    EXPECT_EQ("ADH-AES256-GCM-SHA384", cipherOf(pair.recorder->connection()));
    EXPECT_EQ("ADH-AES256-GCM-SHA384", cipherOf(pair.to->ice_getConnection()));
    EXPECT_EQ(0u, certificatesOf(pair.to->ice_getConnection()));
}

TEST_P(ReceiverTlsLink, site_cipher_list_reaches_the_context)
{
    LinkedPair pair(GetParam(), {{"IceSSL.Ciphers", "ADH-AES128-GCM-SHA256:@SECLEVEL=0"}});
    call(pair.to, "ping");
    ASSERT_TRUE(pair.recorder->waitFor("ping"));
    EXPECT_EQ("ADH-AES128-GCM-SHA256", cipherOf(pair.recorder->connection()));
}

// Records the sender has already sent, read ahead with the one before: the
// "block" call holds the receiving thread (its pools serialise a connection)
// while two more calls land in the socket; once it is released both must be
// dispatched, the last without any further byte from the sender. The first of
// the two spans many records in the large case.
TEST_P(ReceiverTlsLink, records_read_ahead_are_dispatched_without_more_traffic)
{
    for (std::size_t bytes : {std::size_t(0), std::size_t(300 * 1024)}) {
        LinkedPair pair(GetParam());
        const Ice::ObjectPrx oneway = pair.to->ice_oneway();
        call(oneway, "block");
        call(oneway, "first", bytes);
        call(oneway, "second");
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let them land unread
        pair.recorder->release();
        EXPECT_TRUE(pair.recorder->waitFor("first")) << bytes;
        EXPECT_TRUE(pair.recorder->waitFor("second")) << bytes;
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, ReceiverTlsLink, ::testing::Values(Side::Connects, Side::Accepts),
                         sideName);

TEST(ReceiverTlsLinkSetUp, a_tls_1_3_sender_finds_no_common_version)
{
    LinkedPair pair(Side::Accepts, {},
                    {"IceSSL.Protocols=tls1_3", "Ice.Override.ConnectTimeout=5000"});
    EXPECT_THROW(call(pair.to, "ping"), Ice::LocalException);
}

int portOf(const Ice::ObjectPrx& proxy)
{
    for (Ice::EndpointInfoPtr info = proxy->ice_getEndpoints().at(0)->getInfo(); info;
         info = info->underlying)
        if (const Ice::IPEndpointInfoPtr ip = Ice::IPEndpointInfoPtr::dynamicCast(info))
            return ip->port;
    return 0;
}

// The openssl program as an independent client of the receiver's adapter: the
// same version, suite and key exchange as IceSSL's own context offered.
TEST(ReceiverTlsLinkSetUp, an_outside_client_meets_tls_1_2_and_a_1024_bit_anonymous_key_exchange)
{
    LinkedPair pair(Side::Accepts);
    const TestSupport::ProgramResult client = TestSupport::runProgram(
        "openssl",
        {"s_client", "-connect", "127.0.0.1:" + std::to_string(portOf(pair.to)), "-cipher",
         "ADH:@SECLEVEL=0"},
        {}, "", 20000);
    if (client.exitStatus == 127)
        GTEST_SKIP() << "no openssl program";
    EXPECT_NE(std::string::npos, client.out.find("New, TLSv1.2, Cipher is ADH-AES256-GCM-SHA384"))
        << client.out;
    EXPECT_NE(std::string::npos, client.out.find("Server Temp Key: DH, 1024 bits")) << client.out;
}

// A certificate whose key is sealed with a password, in PEM files named
// relative to IceSSL.DefaultDir, as a site configuration may give them.
class SealedCertificate
{
public:
    SealedCertificate()
    {
        made = TestSupport::runProgram(
                   "openssl",
                   {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-keyout", dir.file("key.pem"), "-out", dir.file("certificate.pem"), "-passout",
                    "pass:" + password, "-days", "2", "-subj", "/CN=receiver"})
                   .exitStatus == 0;
    }
    std::map<std::string, std::string> properties(const std::string& passwordGiven) const
    {
        return {{"IceSSL.DefaultDir", dir.path()},
                {"IceSSL.CertFile", "certificate.pem"},
                {"IceSSL.KeyFile", "key.pem"},
                {"IceSSL.Password", passwordGiven}};
    }

    TempDir dir;
    const std::string password = "sealed-Pa55";
    bool made = false;
};

TEST(ReceiverTlsLinkSetUp, site_certificate_key_and_password_reach_the_context)
{
    SealedCertificate certificate;
    if (!certificate.made)
        GTEST_SKIP() << "the openssl program cannot make a certificate";
    auto properties = certificate.properties(certificate.password);
    properties["IceSSL.Ciphers"] = "ECDHE-ECDSA-AES128-GCM-SHA256";
    LinkedPair pair(Side::Accepts, properties, {"IceSSL.Ciphers=ECDHE-ECDSA-AES128-GCM-SHA256"});
    call(pair.to, "ping");
    ASSERT_TRUE(pair.recorder->waitFor("ping"));
    EXPECT_EQ("ECDHE-ECDSA-AES128-GCM-SHA256", cipherOf(pair.to->ice_getConnection()));
    EXPECT_EQ(1u, certificatesOf(pair.to->ice_getConnection()));
}

TEST(ReceiverTlsLinkSetUp,
     values_openssl_cannot_use_fail_the_start_naming_what_and_never_the_password)
{
    SealedCertificate certificate;
    struct Case
    {
        std::map<std::string, std::string> properties;
        const char* named;
    };
    std::vector<Case> cases = {
        {{{"IceSSL.Protocols", "tls1_2, tls9"}}, "unrecognized protocol `tls9'"},
        {{{"IceSSL.Ciphers", "NO-SUCH-SUITE"}}, "invalid value for IceSSL.Ciphers"},
        {{{"IceSSL.CertFile", "/nonexistent/certificate.pem"}}, "/nonexistent/certificate.pem"},
        {{{"IceSSL.CAs", "/nonexistent/authorities.pem"}}, "/nonexistent/authorities.pem"},
    };
    if (certificate.made)
        cases.push_back({certificate.properties("not-" + certificate.password),
                         "unable to load private key from"});
    for (const Case& c : cases) {
        const std::string name = c.properties.begin()->first + "=" + c.properties.begin()->second;
        try {
            receiverCommunicator(c.properties)->destroy();
            ADD_FAILURE() << name << " was taken";
        } catch (const Ice::PluginInitializationException& e) {
            EXPECT_NE(std::string::npos, e.reason.find(c.named)) << name << ": " << e.reason;
            EXPECT_EQ(std::string::npos, e.reason.find(certificate.password)) << name;
        }
    }
}

// IceSSL applies most of its properties only to a context it makes itself: with
// the link's own context each would be dropped without a word. Those the
// context does not carry (another platform's, one IceSSL reads only for its own
// context, a misspelt name) stop the start, naming the property.
TEST(ReceiverTlsLinkSetUp, an_icessl_property_the_context_does_not_carry_fails_the_start_naming_it)
{
    const struct
    {
        std::map<std::string, std::string> properties;
        const char* named;
    } refused[] = {
        {{{"IceSSL.DH.1024", "/etc/ssl/dh1024.pem"}}, "IceSSL.DH.1024"},   // IceSSL's own context only
        {{{"IceSSL.RevocationCheck", "1"}}, "IceSSL.RevocationCheck"},    // likewise (revocation lists)
        {{{"IceSSL.DHParams", "/etc/ssl/dh.pem"}}, "IceSSL.DHParams"},    // another platform's
        {{{"IceSSL.CertStore", "My"}}, "IceSSL.CertStore"},               // another platform's
        {{{"IceSSL.Keychain", "login"}}, "IceSSL.Keychain"},              // another platform's
        {{{"IceSSL.CertFIle", "certificate.pem"}}, "IceSSL.CertFIle"},    // misspelt
        {{{"IceSSL.PasswordRetryMax", "0"}, {"IceSSL.CAs", "/etc/ssl/certs"}},
         "IceSSL.PasswordRetryMax"}, // no file can be loaded
    };
    for (const auto& c : refused) {
        try {
            receiverCommunicator(c.properties)->destroy();
            ADD_FAILURE() << c.named << " was taken";
        } catch (const Ice::PluginInitializationException& e) {
            EXPECT_NE(std::string::npos, e.reason.find(c.named)) << e.reason;
            EXPECT_EQ(std::string::npos, e.reason.find('\n')) << "only the link's own words: " << e.reason;
        }
    }
}

// Properties IceSSL reads only for a context of its own, carried by the link's:
// the security level (OpenSSL refuses anonymous suites above level 0, so a
// plain "ADH" list meets the sender only at that level), the retry count; and
// IceSSL's own ones, which it applies to any context.
TEST(ReceiverTlsLinkSetUp, carried_and_icessl_applied_properties_are_taken)
{
    LinkedPair pair(Side::Accepts,
                    {{"IceSSL.Ciphers", "ADH-AES256-GCM-SHA384"},
                     {"IceSSL.SecurityLevel", "0"},
                     {"IceSSL.PasswordRetryMax", "5"},
                     {"IceSSL.VerifyDepthMax", "4"},
                     {"IceSSL.CheckCertName", "0"},
                     {"IceSSL.InitOpenSSL", "1"},
                     {"IceSSL.RevocationCheck", "0"},
                     {"IceSSL.Trace.Security", "0"}});
    call(pair.to, "ping");
    ASSERT_TRUE(pair.recorder->waitFor("ping"));
    EXPECT_EQ("ADH-AES256-GCM-SHA384", cipherOf(pair.to->ice_getConnection()));

    // Without the level the context keeps OpenSSL's own, at which no anonymous
    // suite is offered: no link.
    const auto withoutLevel = [] {
        LinkedPair strict(Side::Accepts, {{"IceSSL.Ciphers", "ADH-AES256-GCM-SHA384"}},
                          {"Ice.Override.ConnectTimeout=5000"});
        call(strict.to, "ping");
    };
    EXPECT_THROW(withoutLevel(), Ice::LocalException);
}

bool waitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A connected loopback TCP pair: the peeking BIO reads `reader`.
class SocketPair
{
public:
    SocketPair()
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        writer = socket(AF_INET, SOCK_STREAM, 0);
        connect(writer, reinterpret_cast<sockaddr*>(&address), sizeof address);
        reader = accept(listener, nullptr, nullptr);
        close(listener);
    }
    ~SocketPair()
    {
        close(reader);
        if (writer >= 0)
            close(writer);
    }
    void send(const std::string& bytes) const
    {
        ASSERT_EQ(ssize_t(bytes.size()), ::send(writer, bytes.data(), bytes.size(), 0));
    }
    bool readable() const
    {
        pollfd probe{reader, POLLIN, 0};
        return poll(&probe, 1, 0) == 1 && (probe.revents & POLLIN);
    }

    int reader = -1;
    int writer = -1;
};

TEST(PeekingSocketBio, bytes_stay_in_the_socket_until_openssl_asks_past_them)
{
    SocketPair sockets;
    ASSERT_GE(sockets.reader, 0);
    BIO* bio = Receiver::PeekingSocketBio::create(sockets.reader);
    ASSERT_NE(nullptr, bio);
    char out[16] = {};
    EXPECT_EQ(-1, BIO_read(bio, out, 5));
    EXPECT_TRUE(BIO_should_retry(bio)); // nothing there yet: try again later

    sockets.send("headerbody");
    ASSERT_TRUE(waitUntil([&] { return sockets.readable(); }));
    EXPECT_EQ(6, BIO_read(bio, out, 6));
    EXPECT_EQ(0, std::memcmp(out, "header", 6));
    EXPECT_EQ(4, BIO_read(bio, out, 16));
    EXPECT_EQ(0, std::memcmp(out, "body", 4));
    // All handed out, and still in the socket: its readiness still wakes Ice.
    EXPECT_TRUE(sockets.readable());
    EXPECT_EQ(-1, BIO_read(bio, out, 5));
    EXPECT_TRUE(BIO_should_retry(bio));
    EXPECT_FALSE(sockets.readable()); // gone once OpenSSL asked for more

    sockets.send("more");
    ASSERT_TRUE(waitUntil([&] { return sockets.readable(); }));
    EXPECT_EQ(4, BIO_read(bio, out, 16));
    EXPECT_EQ(0, std::memcmp(out, "more", 4));
    close(sockets.writer);
    sockets.writer = -1;
    ASSERT_TRUE(waitUntil([&] { return sockets.readable(); }));
    EXPECT_EQ(0, BIO_read(bio, out, 16)); // the end of the stream
    EXPECT_EQ(-1, BIO_write(bio, "x", 1));
    BIO_free(bio);
}

} // namespace
