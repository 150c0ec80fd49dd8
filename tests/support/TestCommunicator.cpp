/*
 * Builds an Ice communicator for a loopback test and destroys it with the object. The constructor
 * sets the defaults, adds the SSL properties when asked, applies the caller's pairs last and then
 * initializes Ice. loopbackEndpoints() turns the stored transport into an endpoint string.
 */
#include "TestCommunicator.h"

#include <Ice/Initialize.h>
#include <Ice/Instrumentation.h>

namespace TestSupport {

const char* transportName(Transport transport)
{
    return transport == Transport::Ssl ? "ssl" : "tcp";
}

void PrintTo(Transport transport, std::ostream* out)
{
    *out << transportName(transport);
}

TestCommunicator::TestCommunicator(Transport transport, const std::vector<std::string>& extra,
                                   const Ice::Instrumentation::CommunicatorObserverPtr& observer)
    : m_transport(transport)
{
    Ice::InitializationData init;
    init.properties = Ice::createProperties();
    init.properties->setProperty("Ice.Default.EncodingVersion", "1.0");
    init.properties->setProperty("Ice.Default.Host", "127.0.0.1");
    if (transport == Transport::Ssl) {
        init.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
        init.properties->setProperty("IceSSL.Ciphers", "ADH:@SECLEVEL=0");
        init.properties->setProperty("IceSSL.VerifyPeer", "0");
        // TLS 1.3 has no anonymous Diffie-Hellman suites, so the version is held at 1.2.
        init.properties->setProperty("IceSSL.Protocols", "tls1_2");
    }
    // Applied last, a pair replaces a default of the same name; without '=' the whole word is the
    // name and the value is empty.
    for (const std::string& property : extra) {
        const std::string::size_type eq = property.find('=');
        init.properties->setProperty(property.substr(0, eq),
                                     eq == std::string::npos ? std::string() : property.substr(eq + 1));
    }
    init.observer = observer;
    m_communicator = Ice::initialize(init);
}

TestCommunicator::~TestCommunicator()
{
    m_communicator->destroy();
}

std::string TestCommunicator::loopbackEndpoints(const std::string& host) const
{
    // Ice separates endpoints with colons, so an IPv6 host such as ::1 must be quoted.
    const std::string quoted = host.find(':') != std::string::npos ? '"' + host + '"' : host;
    return std::string(transportName(m_transport)) + " -h " + quoted + " -p 0";
}

} // namespace TestSupport
