#pragma once

// One user's desktop on loopback for the end-to-end tests: the test sender
// with the user's account (user name, domain and password log-on) and the
// test allocation service (https) assigning that user the sender's desktop
// "Desk1" for the receiver. Both run while the object lives; made and
// destroyed on the test's thread.

#include "TestAllocationService.h"
#include "TestSender.h"

#include <memory>
#include <string>

namespace LaunchTest {

class AssignedDesk
{
public:
    AssignedDesk(const std::string& user, const std::string& password);
    ~AssignedDesk();
    AssignedDesk(const AssignedDesk&) = delete;
    AssignedDesk& operator=(const AssignedDesk&) = delete;

    // The sender's "127.0.0.1:PORT", and the service's address.
    const std::string& Address() const { return m_address; }
    std::string ServiceUrl() const;
    // The CA file that trusts the service's certificate.
    static std::string CertificateAuthorityFile();

private:
    TestPeer::TestSender m_sender;
    std::string m_address;
    std::unique_ptr<TestPeer::TestAllocationService> m_service;
};

} // namespace LaunchTest
