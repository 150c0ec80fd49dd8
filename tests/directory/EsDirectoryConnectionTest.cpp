// The enterprise directory's connection: the service's proxy per location, the
// walk over the locations, the properties file, the reuse of a live session, and
// which SSL variant reaches which service.
#include "EsDirectoryFixture.h"

#include "ZyrEsExceptions.h"

#include <Ice/Endpoint.h>
#include <Ice/LocalException.h>

#include <cstdio>
#include <fstream>

using namespace EsTest;

namespace {

struct ProxyTextCase
{
    const char* location;
    const char* host; // the host the service's proxy names; empty: none (the loopback)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProxyTextCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ProxyTextCase& c, std::ostream* out)
{
    *out << "location \"" << c.location << "\"";
}

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ProxyText : public EsDirectoryTest, public ::testing::WithParamInterface<ProxyTextCase>
{
};

// The service's proxy at a location: "enterpriseservice" over SSL at the port
// above the directory's, naming the location as its host unless that is empty
// or exactly "localhost".
TEST_P(ProxyText, names_the_host_unless_it_is_empty_or_exactly_localhost)
{
    Receiver::EsDirectory* directory = esDirectory();
    const QString location = QString::fromUtf8(GetParam().location);
    // On every address: a proxy without a host reaches the loopback of either kind.
    TestPeer::DirectoryServiceOptions options;
    // This service takes the place of the one that the fixture started.
    options.host = "*";
    startService(options);
    ZyrEs::EnterpriseServicePrx proxy;
    // The communicator has to be set up before a proxy can be made from it, and both steps get the
    // same location. The proxy is declared outside the block so that the checks below can still
    // read it.
    EXPECT_NO_THROW({
        directory->initCommunicator(location);
        proxy = directory->createDirectoryProxy(location, false);
    }) << log.text();
    ASSERT_TRUE(proxy) << log.text();
    EXPECT_EQ(proxy->ice_getIdentity().name, "enterpriseservice");
    const Ice::EndpointSeq endpoints = proxy->ice_getEndpoints();
    ASSERT_EQ(endpoints.size(), 1u);
    EXPECT_TRUE(endpoints[0]->getInfo()->secure());
    Ice::IPEndpointInfoPtr ip;
    // The endpoint's info is layered: the SSL layer refers to the transport below it through
    // "underlying". The loop goes down until a layer holds a host and port, and ends with a null
    // ip if none does.
    for (Ice::EndpointInfoPtr info = endpoints[0]->getInfo(); info && !ip; info = info->underlying)
        ip = Ice::IPEndpointInfoPtr::dynamicCast(info);
    ASSERT_TRUE(ip);
    // "LOCALHOST" is expected back in capitals: the comparison with "localhost" is exact, so other
    // spellings count as ordinary host names.
    EXPECT_EQ(ip->host, GetParam().host);
    EXPECT_EQ(ip->port, kServicePort);
}

INSTANTIATE_TEST_SUITE_P(Locations, ProxyText,
                         ::testing::Values(ProxyTextCase{"", ""}, ProxyTextCase{"localhost", ""},
                                           ProxyTextCase{"LOCALHOST", "LOCALHOST"},
                                           ProxyTextCase{"127.0.0.1", "127.0.0.1"}));

TEST_F(EsDirectoryTest, a_refused_location_is_skipped_and_the_session_comes_from_the_next)
{
    Receiver::EsDirectory* directory = esDirectory();
    answer("CORP\\bob", "s3cret");
    ASSERT_TRUE(directory->createSessionProxy({"127.0.0.3", "127.0.0.1"}));
    EXPECT_EQ(directory->getDirectory(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(driver.credentialDialogs(), 1);
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::createDirectoryProxy: Ice::Exception:    ")) << log.text();
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::initCommunicator: Caught unhandled exception\n"));
    // The skipped location is logged at DEBUG, after the errors that explain it, and the location
    // that gave the session at INFO.
    EXPECT_TRUE(log.contains("DEBUG - EsDirectory::createSessionProxy: Failed to obtain ES Directory proxy to "
                             "127.0.0.3\n"));
    EXPECT_TRUE(log.contains("INFO  - EsDirectory::createSessionProxy: Obtained ES Session proxy to directory "
                             "127.0.0.1\n"));
}

TEST_F(EsDirectoryTest, an_object_that_is_no_enterprise_service_is_reported_twice_and_skipped)
{
    // With a certificate both the probe and the proxy itself check the object.
    TestPeer::DirectoryServiceOptions options;
    options.certFile = material().serverCertFile();
    options.keyFile = material().serverKeyFile();
    // The object answers at the expected identity but is of another type, so the connection itself
    // succeeds and the type check has to reject it.
    TestPeer::DirectoryScript impostor;
    impostor.impostor = true;
    startService(options, impostor);
    Receiver::EsDirectory* directory = esDirectory();
    // One location is enough for both reports counted below, as each of the two checks logs the
    // object once.
    EXPECT_THROW(directory->createSessionProxy({"127.0.0.1"}), ZyrEs::CreateSessionProxyException);
    EXPECT_EQ(countLines(log, "ERROR - EsDirectory::createDirectoryProxy: invalid Enterprise Service Directory proxy"),
              2u);
    EXPECT_EQ(driver.credentialDialogs(), 0);
    // No service was accepted, so no location is recorded. When a service is accepted and only its
    // login fails, the location does stay recorded.
    EXPECT_TRUE(directory->getDirectory().isEmpty());
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::createSessionProxy: Could not obtain an ES Session proxy\n"));
}

TEST_F(EsDirectoryTest, a_service_that_hands_out_no_session_fails_its_login_and_ends_the_search)
{
    // The service is genuine and takes the call, but it returns a null session, so the failure
    // comes after the proxy check and within the login.
    service->updateScript([](TestPeer::DirectoryScript& script) { script.nullSessions = true; });
    Receiver::EsDirectory* directory = esDirectory();
    answer("CORP\\bob", "s3cret");
    // The same location is listed twice so that a search that went on would show as a second
    // createSession. A failed login ends the walk, while a location that cannot be reached is
    // merely skipped.
    EXPECT_THROW(directory->createSessionProxy({"127.0.0.1", "127.0.0.1"}), ZyrEs::CreateSessionProxyException);
    EXPECT_EQ(service->log().count("Service.createSession"), 1u) << "no second location";
    EXPECT_EQ(driver.credentialDialogs(), 1);
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::authenticateSessionProxy: Ice::Exception: ")) << log.text();
    EXPECT_TRUE(log.contains("DEBUG - EsDirectory::createSessionProxy: Failed to authenticate the ES Session!\n"));
    // The location remains recorded although no session came of it.
    EXPECT_EQ(directory->getDirectory(), QStringLiteral("127.0.0.1"));
}

TEST_F(EsDirectoryTest, the_properties_file_proxy_replaces_every_location)
{
    // The service listens at another port than the one the locations use.
    TestPeer::DirectoryServiceOptions options;
    // With the port moved by one, nothing of this service listens where a proxy built from a
    // location would point. A session can therefore come only through the properties file.
    options.port = kServicePort + 1;
    startService(options);
    // The proxy text is taken after the start, so that it describes the new service, and the file
    // is written before the directory is used.
    writeEsConfig("EnterpriseService.Proxy=" + service->proxyString() + "\n");
    Receiver::EsDirectory* directory = esDirectory();
    answer("CORP\\bob", "s3cret");
    // The name lies in the reserved top-level domain "invalid", which never resolves. Success
    // shows that the location was not used to connect, though it still names the directory and
    // appears in the dialog's title.
    ASSERT_TRUE(directory->createSessionProxy({"es.invalid"}));
    EXPECT_EQ(directory->getDirectory(), QStringLiteral("es.invalid"));
    EXPECT_EQ(driver.seen()[0].title.toStdString(), "Authenticate Enterprise Service es.invalid");
}

TEST_F(EsDirectoryTest, no_location_and_no_session_makes_no_communicator_and_no_call)
{
    Receiver::EsDirectory* directory = esDirectory();
    // With an empty list the walk has nothing to try and ends in the same exception as a walk in
    // which each location failed.
    EXPECT_THROW(directory->createSessionProxy({}), ZyrEs::CreateSessionProxyException);
    EXPECT_EQ(log.text().find("initCommunicator"), std::string::npos) << "no communicator made";
    EXPECT_EQ(log.text().find("ES Communicator"), std::string::npos) << "no communicator made";
    EXPECT_TRUE(directory->getDirectory().isEmpty());
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::createSessionProxy: Could not obtain an ES Session proxy\n"));
    EXPECT_TRUE(service->log().calls().empty());
    // A null proxy is reported as a session that does not exist, without a call to the service.
    EXPECT_THROW(directory->isSessionProxyAlive(nullptr), ZyrEs::SessionProxyNotExistException);
}

TEST_F(EsDirectoryTest, a_live_session_is_reused_after_one_ping_whatever_the_list)
{
    Receiver::EsDirectory* directory = esDirectory();
    answer("CORP\\bob", "s3cret");
    const ZyrEs::EnterpriseServiceSessionPrx session = directory->createSessionProxy({"127.0.0.1"});
    ASSERT_TRUE(session);
    // The log keeps its earlier lines, so the count taken here is the baseline; the reuse below
    // must not add to it.
    const std::size_t communicators = countLines(log, "ES Communicator");
    service->log().clear();

    // An empty list throws when there is no session, as the previous test shows, so this result
    // can only be the existing one. The single ping recorded next is how the directory learns that
    // it is still alive.
    EXPECT_EQ(directory->createSessionProxy({})->ice_getIdentity(), session->ice_getIdentity());
    EXPECT_EQ(service->log().operations(), std::vector<std::string>{"Session.ice_ping"});
    EXPECT_EQ(countLines(log, "ES Communicator"), communicators) << "no new communicator";
    // One client means that the reuse went over the existing connection and opened no other.
    EXPECT_EQ(service->connectedClients(), 1u);
    EXPECT_EQ(directory->getDirectory(), QStringLiteral("127.0.0.1"));
}

// How the service listens.
enum class Service { Anonymous, Certificate, CertificateCheckingClients };
// What the certificate authority setting names: the installation's file (the
// default), nothing, or a file of the site's own (by absolute path, or by a
// name in the installation's folder).
enum class Authority { Installed, None, Ours, Other, OursInCerts };
// What the installation's "certs" folder holds.
enum class Installed { Everything, WithoutCertificate, WithoutDhParameters, WithAnotherAuthority };

// The first three choices describe the set-up and the last two the outcome. The log text matters
// because different causes can end in the same refusal.
struct SslCase
{
    const char* name;
    Service service;
    Authority authority;
    Installed installed;
    bool reached;
    const char* logged; // a line of the log that tells how
};

class SslVariant : public EsDirectoryTest, public ::testing::WithParamInterface<SslCase>
{
};

TEST_P(SslVariant, reaches_the_service_only_as_the_installation_and_the_authority_allow)
{
    const SslCase& c = GetParam();
    // The service that the fixture started serves the anonymous cases as it is; the others replace
    // it with one that shows a certificate.
    if (c.service != Service::Anonymous) {
        TestPeer::DirectoryServiceOptions options;
        options.certFile = material().serverCertFile();
        options.keyFile = material().serverKeyFile();
        // With this file set, the service also demands a certificate from the client, so the
        // installation's own certificate has to be presented.
        if (c.service == Service::CertificateCheckingClients)
            options.clientCaFile = material().caFile();
        startService(options);
    }
    // The folder is changed before the directory is used, because the SSL plug-in reads these
    // files when a communicator starts. The removals are asserted: a file that was not there to
    // begin with would leave the case testing something else.
    switch (c.installed) {
    case Installed::Everything:
        break;
    case Installed::WithoutCertificate:
        ASSERT_EQ(std::remove((certs() + "/c_rsa1024_pub.pem").c_str()), 0);
        break;
    case Installed::WithoutDhParameters:
        ASSERT_EQ(std::remove((certs() + "/c_dh1024.pem").c_str()), 0);
        break;
    case Installed::WithAnotherAuthority:
        // Truncating swaps the installed authority under its usual name, so the setting stays at
        // its default and only the file's content differs.
        std::ofstream(certs() + "/cacert.pem", std::ios::trunc) << TestSupport::readFile(material().otherCaFile());
        break;
    }
    // The site's file is written in every case, although only OursInCerts names it, so its mere
    // presence in the folder must not change a result.
    std::ofstream(certs() + "/site_ca.pem") << TestSupport::readFile(material().caFile());
    // The order must follow the Authority enumeration, whose value is the index: Installed is 0
    // and picks the default, Ours is 2 and picks the absolute path, OursInCerts is 4 and picks the
    // bare name. A new enumerator needs its entry at the same place.
    const std::string authorities[] = {setting(Receiver::Keys::EnterpriseDirectoryCertAuthFile).slotGetDefaultValue(),
                                       "", material().caFile(), material().otherCaFile(), "site_ca.pem"};
    setSetting(Receiver::Keys::EnterpriseDirectoryCertAuthFile, authorities[static_cast<int>(c.authority)]);

    Receiver::EsDirectory* directory = esDirectory();
    answer("CORP\\bob", "s3cret");
    if (c.reached) {
        EXPECT_TRUE(directory->createSessionProxy({"127.0.0.1"}));
        EXPECT_EQ(service->log().count("Session.authenticate"), 1u);
    } else {
        // The refusal has to come before the login: no session is requested and no dialog appears,
        // so the user is not asked for credentials for a service that failed the check.
        EXPECT_THROW(directory->createSessionProxy({"127.0.0.1"}), ZyrEs::CreateSessionProxyException);
        EXPECT_EQ(service->log().count("Service.createSession"), 0u);
        EXPECT_EQ(driver.credentialDialogs(), 0);
    }
    // This tells apart routes with equal results, such as a session over the certificate variant
    // and one over the anonymous fallback.
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
}

// The texts end with a line break, which ties a match to the end of a log line. The arrays have
// static storage, so the pointers kept in the cases stay valid for the whole run.
const char kCertificateVariant[] = "DEBUG - EsDirectory::initCommunicator: Successfully created an rsa ES Communicator\n";
const char kFallback[] = "DEBUG - Defaulting to adh ES Communicator\n";
const char kNoFallback[] = "failed the certificate check; no fallback to anonymous Diffie-Hellman\n";
const char kInitFailure[] = "Ice::PluginInitializationException\n"; // the SSL plug-in cannot start

// The setting decides whether a fallback is allowed. With the default, an anonymous service is
// reached after the certificate variant fails; with an authority of the site's own, the same
// service is refused, even when that file lies in the installation's folder. The fallback has
// needs of its own: without the Diffie-Hellman parameters it cannot start, and the location is
// lost.
INSTANTIATE_TEST_SUITE_P(
    Services, SslVariant,
    ::testing::Values(
        // The installation's files, as a site that installs them gets them.
        SslCase{"InstalledFilesShowTheClientCertificate", Service::CertificateCheckingClients, Authority::Installed,
                Installed::Everything, true, kCertificateVariant},
        SslCase{"InstalledFilesFallBackToAnonymousAfterAProtocolError", Service::Anonymous, Authority::Installed,
                Installed::Everything, true, kFallback},
        SslCase{"InstalledAuthorityRefusesACertificateItDidNotSign", Service::Certificate, Authority::Installed,
                Installed::WithAnotherAuthority, false, "Ice::SecurityException\n"},
        SslCase{"MissingInstalledCertificateSkipsTheLocation", Service::Certificate, Authority::Installed,
                Installed::WithoutCertificate, false, kInitFailure},
        SslCase{"MissingDhParametersEndTheFallback", Service::Anonymous, Authority::Installed,
                Installed::WithoutDhParameters, false, kInitFailure},
        // No authority: nothing is checked.
        SslCase{"AnonymousServiceWithoutAuthority", Service::Anonymous, Authority::None, Installed::Everything, true,
                kFallback},
        SslCase{"CertificateServiceWithoutAuthority", Service::Certificate, Authority::None, Installed::Everything,
                true, kCertificateVariant},
        // An authority of the site's own: checked for the host too, and never a fallback.
        SslCase{"CertificateServiceWithItsAuthority", Service::Certificate, Authority::Ours, Installed::Everything,
                true, kCertificateVariant},
        SslCase{"SiteAuthorityNamedInTheInstallationFolder", Service::Certificate, Authority::OursInCerts,
                Installed::Everything, true, kCertificateVariant},
        SslCase{"CertificateServiceWithAnotherAuthority", Service::Certificate, Authority::Other,
                Installed::Everything, false, "Ice::SecurityException\n"},
        SslCase{"AnonymousServiceWithASiteAuthorityGetsNoFallback", Service::Anonymous, Authority::Ours,
                Installed::Everything, false, kNoFallback},
        SslCase{"AnonymousServiceWithASiteAuthorityInTheFolderGetsNoFallback", Service::Anonymous,
                Authority::OursInCerts, Installed::Everything, false, kNoFallback}),
    [](const ::testing::TestParamInfo<SslCase>& info) { return info.param.name; });

} // namespace
