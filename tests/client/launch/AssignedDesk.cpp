/*
 * Builds a loopback setup in which each desk has its own running sender and one allocation service
 * hands them all to a single user. The constructor collects the senders' addresses into a script
 * and starts the service from it last. The destructor takes the service down before it stops the
 * senders.
 */
#include "AssignedDesk.h"

#include "GatewayTestSupport.h"

namespace LaunchTest {

namespace {

TestPeer::SenderScript account(const std::string& user, const std::string& password)
{
    TestPeer::SenderScript script;
    script.methods = {SecurityNS::UserDomainPassword};
    script.user = user;
    script.password = password;
    return script;
}

} // namespace

AssignedDesk::AssignedDesk(const std::string& user, const std::string& password, int desks,
                           const TestPeer::SenderOptions& options)
{
    std::string script = "user " + user + "\n";
    for (int i = 1; i <= desks; ++i) {
        m_senders.push_back(std::make_unique<TestPeer::TestSender>(options, account(user, password)));
        m_senders.back()->start();
        // Read after start(), so the script names the port the running sender uses.
        const std::string address = "127.0.0.1:" + std::to_string(m_senders.back()->port());
        m_addresses.push_back(address);
        const std::string n = std::to_string(i);
        script += "assignment " + user + " name=desk" + n + " address=" + address + " hostname=" + address +
                  " friendly=Desk" + n + " protocols=OstrelLumo:42966\n";
    }
    m_service = GatewayTest::StartService(script, GatewayTest::Transport::Https);
}

AssignedDesk::~AssignedDesk()
{
    // The service goes first so that it cannot hand out a desk whose sender has already stopped.
    m_service.reset();
    for (auto& sender : m_senders)
        sender->stop();
}

std::string AssignedDesk::ServiceUrl() const
{
    return m_service->Url();
}

std::string AssignedDesk::CertificateAuthorityFile()
{
    return GatewayTest::Certificate().CertificatePem();
}

} // namespace LaunchTest
