#pragma once

// One user's desktops on loopback for the end-to-end tests: a test sender per
// desktop with the user's account (user name, domain and password log-on)
// and the test allocation service (https) assigning that user every
// sender's desktop ("Desk1", "Desk2", ... in that order) for the receiver.
// All run while the object lives; made and destroyed on the test's thread.

#include "TestAllocationService.h"
#include "TestSender.h"

#include <memory>
#include <string>
#include <vector>

namespace LaunchTest {

class AssignedDesk
{
public:
    // options: how every sender runs (frames answered or not, ...).
    AssignedDesk(const std::string& user, const std::string& password, int desks = 1,
                 const TestPeer::SenderOptions& options = TestPeer::SenderOptions());
    ~AssignedDesk();
    AssignedDesk(const AssignedDesk&) = delete;
    AssignedDesk& operator=(const AssignedDesk&) = delete;

    // Desk i's sender as "127.0.0.1:PORT", and the service's address.
    const std::string& Address(int desk = 0) const { return m_addresses.at(desk); }
    std::string ServiceUrl() const;
    // The CA file that trusts the service's certificate.
    static std::string CertificateAuthorityFile();

private:
    std::vector<std::unique_ptr<TestPeer::TestSender>> m_senders;
    std::vector<std::string> m_addresses;
    std::unique_ptr<TestPeer::TestAllocationService> m_service;
};

} // namespace LaunchTest
