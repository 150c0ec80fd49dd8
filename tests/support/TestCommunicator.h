#pragma once

#include <Ice/Communicator.h>
#include <Ice/Initialize.h>
#include <Ice/Instrumentation.h>
#include <Ice/Properties.h>

#include <ostream>
#include <string>
#include <vector>

namespace TestSupport {

// The transports the loopback tests run over. Ssl uses anonymous Diffie-Hellman
// with peer verification off, on both sides, as the receiver and sender do.
enum class Transport { Tcp, Ssl };

const char* transportName(Transport transport);
// Names the transport in test output ("tcp", "ssl").
void PrintTo(Transport transport, std::ostream* out);

// An Ice communicator for loopback tests (encoding 1.0, IceSSL loaded for Ssl),
// destroyed with the object. extra holds further "Name=Value" properties.
class TestCommunicator
{
public:
    explicit TestCommunicator(
        Transport transport = Transport::Tcp, const std::vector<std::string>& extra = {},
        const Ice::Instrumentation::CommunicatorObserverPtr& observer = nullptr);
    ~TestCommunicator();
    TestCommunicator(const TestCommunicator&) = delete;
    TestCommunicator& operator=(const TestCommunicator&) = delete;

    const Ice::CommunicatorPtr& get() const { return m_communicator; }
    Transport transport() const { return m_transport; }

    // "tcp -h 127.0.0.1 -p 0" or its ssl twin: a dynamic port on loopback.
    std::string loopbackEndpoints(const std::string& host = "127.0.0.1") const;

private:
    Transport m_transport;
    Ice::CommunicatorPtr m_communicator;
};

} // namespace TestSupport
