#pragma once

#include "DirectoryState.h"

#include <Ice/Communicator.h>
#include <Ice/ObjectAdapter.h>

#include <functional>
#include <string>
#include <vector>

namespace TestPeer {

// How a TestDirectoryService listens.
struct DirectoryServiceOptions
{
    std::string host = "127.0.0.1";
    int port = 0; // 0: a free port, see port()
    // Anonymous Diffie-Hellman with these parameters (empty: IceSSL's own) when
    // certFile is empty; else a server certificate and its key.
    std::string dhFile;
    std::string certFile;
    std::string keyFile;
    // With a certificate: clients must show a certificate this authority signed
    // (empty: clients are not asked for one).
    std::string clientCaFile;
    std::vector<std::string> properties; // further Ice properties, "Name=Value"
};

// A loopback stand-in for the enterprise directory service, run in-process by
// tests and by the test-directory-service program. It serves the entry object
// "enterpriseservice" on one ssl endpoint (anonymous Diffie-Hellman, or a
// certificate of SslMaterial) and the user sessions it makes beside it, answers
// as its DirectoryScript says, and records every call in its CallLog.
//
// Threads: construct, start, stop and destroy on one thread; everything else from
// any thread. The service's own communicator dispatches the calls.
class TestDirectoryService final
{
public:
    explicit TestDirectoryService(const DirectoryServiceOptions& options = DirectoryServiceOptions(),
                                  const DirectoryScript& script = DirectoryScript());
    ~TestDirectoryService();
    TestDirectoryService(const TestDirectoryService&) = delete;
    TestDirectoryService& operator=(const TestDirectoryService&) = delete;

    // Makes the communicator and the adapter and starts listening; throws what Ice
    // throws (an address in use, a certificate that cannot be read).
    void start();
    // Ends every connection and stops listening: the service disappears, as a
    // stopped one does. Idempotent; never throws. The record stays.
    void stop();

    int port() const { return m_port; }
    // "ssl -h HOST -p PORT", and the entry object's proxy text on it.
    std::string endpoint() const;
    std::string proxyString() const;

    DirectoryScript script();
    // The impostor flag takes effect at the next start.
    void setScript(const DirectoryScript& script);
    void updateScript(const std::function<void(DirectoryScript&)>& change);
    // Every session handed out so far is gone: a ping on it fails with
    // Ice::ObjectNotExistException, as after a restart of the service.
    void forgetSessions();
    // Sessions made and not destroyed or forgotten.
    std::size_t openSessions();
    // Connections on which sessions were asked for and that their client has not
    // closed: a client whose communicator was destroyed has closed its own.
    std::size_t connectedClients();

    CallLog& log() { return m_state.log; }

private:
    const DirectoryServiceOptions m_options;
    DirectoryState m_state;
    Ice::CommunicatorPtr m_communicator;
    Ice::ObjectAdapterPtr m_adapter;
    int m_port = 0;
};

} // namespace TestPeer
