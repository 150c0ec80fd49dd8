/*
 * Captures the client's log lines, starts the scripted allocation service and holds loopback ports
 * in chosen states, so that gateway tests can provoke and observe success, refusal and silence.
 * Log capture goes through one process-wide list behind a mutex: the recorder points the
 * system-log sink at it while it lives and at a discarding sink afterwards. The sockets take their
 * port from the kernel and give it back through Port, which tests build their addresses from. The
 * remaining functions derive expected URLs and search the requests a service received.
 */
#include "GatewayTestSupport.h"

#include "DebugLog.h"
#include "SysLogSink.h"

#include <arpa/inet.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using ostrel_dovra_clientlib::CxCommunication;
using ostrel_dovra_clientlib::CxSoapTimeouts;

namespace GatewayTest {

namespace {

std::mutex g_linesMutex;
std::vector<std::string> g_lines;

void recordLine(const char* text)
{
    std::lock_guard<std::mutex> lock(g_linesMutex);
    g_lines.emplace_back(text);
}

// Outside a recorder, the gateway's ALERT lines go nowhere: the tests leave
// the machine's system log alone.
void discardLine(const char*)
{
}

// Set during static initialisation, so the discarding sink is in place before a test body runs;
// the comma expression only gives the call a value to initialise with.
const bool g_quiet = (SetSysLogSink(&discardLine), true);

} // namespace

LogRecorder::LogRecorder()
{
    // Lines of an earlier recorder are still in the shared list, so they go before the sink starts
    // adding new ones.
    Clear();
    SetSysLogSink(&recordLine);
    SetDebugValue(DebugToSysLog);
}

LogRecorder::~LogRecorder()
{
    SetDebugValue(0);
    SetSysLogSink(&discardLine);
}

std::vector<std::string> LogRecorder::Lines() const
{
    std::lock_guard<std::mutex> lock(g_linesMutex);
    return g_lines;
}

bool LogRecorder::Has(const std::string& line) const
{
    // Compares whole entries, so a caller has to include the trailing newline that the line was
    // logged with.
    for (const std::string& l : Lines()) {
        if (l == line)
            return true;
    }
    return false;
}

void LogRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(g_linesMutex);
    g_lines.clear();
}

const TestPeer::SelfSignedCertificate& Certificate()
{
    static TestPeer::SelfSignedCertificate certificate;
    return certificate;
}

std::unique_ptr<TestPeer::TestAllocationService> StartService(const std::string& script, Transport transport,
                                                              const std::string& host)
{
    TestPeer::AllocationServiceOptions options;
    options.host = host;
    if (transport == Transport::Https)
        options.certificateFile = Certificate().ServerPem();
    return std::make_unique<TestPeer::TestAllocationService>(TestPeer::AllocationScript::Parse(script), options);
}

namespace {

// inet_pton takes dotted numbers only, so a host name such as "localhost" throws here.
sockaddr_in loopbackAddress(const std::string& host, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("no IPv4 address: " + host);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

} // namespace

// The thread uses the mutex, the condition and both flags at once, which works because m_thread is
// declared last and so starts after they are initialised. The service has to outlive the watch.
StuckWatch::StuckWatch(TestPeer::TestAllocationService& service, std::chrono::milliseconds limit)
    : m_thread([this, &service, limit] {
          std::unique_lock<std::mutex> lock(m_mutex);
          // The predicate covers an end() that came before this wait began, and spurious wake-ups;
          // false means the limit passed with m_ended still unset.
          if (m_changed.wait_for(lock, limit, [this] { return m_ended; }))
              return;
          m_released = true;
          lock.unlock();
          service.ReleaseHeld();
      })
{}

StuckWatch::~StuckWatch()
{
    end();
}

bool StuckWatch::end()
{
    {
        // The lock is dropped before the join, because the thread needs the mutex to return from
        // its wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
    // Not joinable on a second call, as when the destructor follows an explicit end(); the result
    // stays the same.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_released;
}

LoopbackSocket::LoopbackSocket(bool listening, int backlog, const std::string& host)
    : m_host(host)
{
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopbackAddress(host, 0);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the kernel pick a free port, and getsockname then writes it into
    // address.
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || (listening && listen(m_socket, backlog) != 0))
        throw std::runtime_error("no loopback port");
    m_port = ntohs(address.sin_port);
}

LoopbackSocket::~LoopbackSocket()
{
    Close();
}

void LoopbackSocket::Close()
{
    if (m_socket >= 0)
        close(m_socket);
    // Makes a repeated Close harmless, which the destructors rely on.
    m_socket = -1;
}

int LoopbackSocket::Accept() const
{
    pollfd waiting{m_socket, POLLIN, 0};
    if (poll(&waiting, 1, 30000) != 1)
        return -1;
    return accept(m_socket, nullptr, nullptr);
}

UnansweredPort::UnansweredPort(const std::string& host)
    : LoopbackSocket(true, 0, host)
{
    // The one connection the queue holds; it stays there, never accepted.
    const sockaddr_in address = loopbackAddress(host, Port());
    m_waiting = socket(AF_INET, SOCK_STREAM, 0);
    if (m_waiting < 0 || connect(m_waiting, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot fill the listener's queue");
}

UnansweredPort::~UnansweredPort()
{
    Close();
}

bool UnansweredPort::HasWaitingConnect() const
{
    // Lines of /proc/net/tcp: "sl local rem st ...", an address as the hex
    // of its 32 bits in memory ("0100007F:PORT" on this machine); state 02 is
    // SYN-SENT.
    char remote[32];
    snprintf(remote, sizeof remote, "%08X:%04X", static_cast<unsigned>(loopbackAddress(Host(), 0).sin_addr.s_addr),
             static_cast<unsigned>(Port()));
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, rem, state;
        // A waiting connect is listed by its own socket, with this port as the remote end. The
        // connection that fills the queue is established, so its state does not match.
        if (fields >> slot >> local >> rem >> state && rem == remote && state == "02")
            return true;
    }
    return false;
}

void UnansweredPort::Close()
{
    if (m_waiting >= 0)
        close(m_waiting);
    m_waiting = -1;
    LoopbackSocket::Close();
}

Gateway::Gateway(const std::string& url, const CxSoapTimeouts* timeouts, const std::string& caFile, int isClient)
    : CxCommunication(url, "3.2.0.0", 1033, isClient, timeouts, caFile.empty() ? nullptr : caFile.c_str())
{
}

std::string ApiUrlOf(const std::string& address)
{
    return (address.find("://") == std::string::npos ? "http://" + address : address) + "/api/api.asmx";
}

std::string SecureApiUrlOf(const std::string& address)
{
    const size_t scheme = address.find("://");
    return "https://" + (scheme == std::string::npos ? address : address.substr(scheme + 3)) + "/api/api.asmx";
}

// The result points into the caller's vector and is valid only as long as that vector is.
const TestPeer::AllocationRequest* FindRequest(const std::vector<TestPeer::AllocationRequest>& requests,
                                               const std::string& operation)
{
    for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
        if (request->operation == operation)
            return &*request;
    }
    return nullptr;
}

std::string RequestBody(const TestPeer::TestAllocationService& service, const std::string& operation)
{
    const std::vector<TestPeer::AllocationRequest> requests = service.Requests();
    const TestPeer::AllocationRequest* request = FindRequest(requests, operation);
    return request ? request->Body() : std::string();
}

int Count(const std::string& body, const std::string& text)
{
    int count = 0;
    // Counts without overlap, so "aa" occurs once in "aaa"; text must not be empty, as the search
    // advances by its length.
    for (size_t at = body.find(text); at != std::string::npos; at = body.find(text, at + text.size()))
        ++count;
    return count;
}

} // namespace GatewayTest
