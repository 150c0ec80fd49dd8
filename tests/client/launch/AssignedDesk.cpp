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

AssignedDesk::AssignedDesk(const std::string& user, const std::string& password)
    : m_sender(TestPeer::SenderOptions(), account(user, password))
{
    m_sender.start();
    m_address = "127.0.0.1:" + std::to_string(m_sender.port());
    m_service = GatewayTest::StartService("user " + user + "\nassignment " + user + " name=desk1 address=" +
                                              m_address + " hostname=" + m_address +
                                              " friendly=Desk1 protocols=OstrelLumo:42966\n",
                                          GatewayTest::Transport::Https);
}

AssignedDesk::~AssignedDesk()
{
    m_service.reset();
    m_sender.stop();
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
