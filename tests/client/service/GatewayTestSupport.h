#pragma once

// Helpers of the gateway tests: a recorder of the client's log lines, the
// test allocation service on loopback (http, or https with a certificate
// that the gateway trusts through its CA file), a watch on calls while it holds
// requests, a port nobody listens on, and the tests' gateway.

#include "CxCommunication.h"
#include "SelfSignedCertificate.h"
#include "TestAllocationService.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace GatewayTest {

// Records every debug line and system-log line, one entry per line, while it
// lives (debug lines go to the system log only). Without one, the tests'
// system-log lines are dropped.
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<std::string> Lines() const;
    bool Has(const std::string& line) const;
    void Clear();
};

// The certificate of the https services, made once per test program.
const TestPeer::SelfSignedCertificate& Certificate();

enum class Transport
{
    Http,
    Https
};

std::unique_ptr<TestPeer::TestAllocationService> StartService(const std::string& script,
                                                              Transport transport = Transport::Http,
                                                              const std::string& host = "127.0.0.1");

// Watches a test's calls while the service holds requests ("hold": for ever). When the
// watch is not ended within limit, it lets the held requests go, so that a call stuck
// behind one ends, and end() reports it: the test fails without hanging, and nothing
// depends on how fast the machine is. Any thread.
class StuckWatch
{
public:
    explicit StuckWatch(TestPeer::TestAllocationService& service,
                        std::chrono::milliseconds limit = std::chrono::seconds(60));
    ~StuckWatch();
    StuckWatch(const StuckWatch&) = delete;
    StuckWatch& operator=(const StuckWatch&) = delete;

    // Stops watching; true when the watch had to let the held requests go.
    bool end();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    bool m_released = false;
    std::thread m_thread;
};

// A TCP socket bound to a free port of a loopback address (host, IPv4) while
// it lives; listening (with a queue of backlog), or not (then connections to
// the port are refused).
class LoopbackSocket
{
public:
    explicit LoopbackSocket(bool listening, int backlog = 4, const std::string& host = "127.0.0.1");
    ~LoopbackSocket();
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    int Port() const { return m_port; }
    const std::string& Host() const { return m_host; }
    // The next connection, waiting at most 30 s; -1 when none came.
    int Accept() const;
    // Closes the socket early; connects to the port are refused from then on.
    void Close();

private:
    const std::string m_host;
    int m_socket = -1;
    int m_port = 0;
};

// A loopback port that refuses connections for as long as the object lives.
class RefusingPort : public LoopbackSocket
{
public:
    RefusingPort()
        : LoopbackSocket(false)
    {
    }
};

// A loopback port (of host) whose listener answers no new connection while it is open:
// its queue is full (one connection waits in it, never taken), so the
// kernel drops the handshake of the next and a connect to it waits. Close
// refuses the connects that wait (at their next try).
class UnansweredPort : public LoopbackSocket
{
public:
    explicit UnansweredPort(const std::string& host = "127.0.0.1");
    ~UnansweredPort();
    // Whether a connect to the port waits now (a socket of this machine is
    // in SYN-SENT towards it).
    bool HasWaitingConnect() const;
    void Close();

private:
    int m_waiting = -1;
};

// A gateway of the tests' usual kind: client endpoint, LCID 1033.
class Gateway : public ostrel_dovra_clientlib::CxCommunication
{
public:
    // caFile: by default the test certificate; "" for none.
    explicit Gateway(const std::string& url,
                     const ostrel_dovra_clientlib::CxSoapTimeouts* timeouts = nullptr,
                     const std::string& caFile = Certificate().CertificatePem(), int isClient = 1);
};

// The management endpoints the gateway makes of a server address of the
// form [scheme://]host:port (with the address's scheme, http when it has
// none; and with https).
std::string ApiUrlOf(const std::string& address);
std::string SecureApiUrlOf(const std::string& address);

// The last request a service received for an operation (its body; null or
// "" when there was none).
std::string RequestBody(const TestPeer::TestAllocationService& service, const std::string& operation);
const TestPeer::AllocationRequest* FindRequest(const std::vector<TestPeer::AllocationRequest>& requests,
                                               const std::string& operation);

// How often text occurs in body.
int Count(const std::string& body, const std::string& text);

} // namespace GatewayTest
