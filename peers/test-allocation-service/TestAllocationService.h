#pragma once

#include "AllocationRequest.h"
#include "AllocationScript.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

struct soap;

namespace TestPeer {

class CannedAnswers;

// Where and how the test allocation service listens.
struct AllocationServiceOptions
{
    std::string host = "127.0.0.1";
    int port = 0;                // 0: a free port, see Port()
    std::string certificateFile; // PEM with key and certificate: https; empty: http
};

// What the generated server function knows of a request before it is answered.
struct IncomingRequest
{
    std::string operation;
    int generation = 0; // 1 to 3 for the assignment requests, else 0
    bool management = false;
    std::string user;
    std::optional<std::string> role;
    std::optional<std::string> password;
};

// A loopback stand-in for the allocation service and its management API, run
// in-process by tests and as the program test-allocation-service. It speaks
// SOAP over http, or https with the certificate it is given, serves the
// allocation operations at "/client/query.asmx" and "/resource/query.asmx" and
// the management API at "/api/api.asmx" (any other path: 404), answers from
// its AllocationScript (canned answers per user and role for all three
// generations, or scripted faults, HTTP replies, raw bodies, closed
// connections and pauses), and records every request.
//
// The server side is the soapcpp2 skeleton of the client's own message
// definitions; every connection is served on a thread of its own, so a reply
// held back ("delay") keeps no other connection waiting.
// Construct (binds and starts; throws std::runtime_error when it cannot) and
// destroy on one thread; the other members may be called from any thread.
class TestAllocationService final
{
public:
    explicit TestAllocationService(std::shared_ptr<const AllocationScript> script,
                                   const AllocationServiceOptions& options = AllocationServiceOptions());
    ~TestAllocationService();
    TestAllocationService(const TestAllocationService&) = delete;
    TestAllocationService& operator=(const TestAllocationService&) = delete;

    int Port() const;
    // "http://127.0.0.1:PORT", or https.
    std::string Url() const;

    // Replaces the script for the requests that follow; the counts of "times="
    // replies start again.
    void SetScript(std::shared_ptr<const AllocationScript> script);

    std::vector<AllocationRequest> Requests() const;
    // Waits until at least count requests have come, at most limit; true if so.
    bool WaitForRequests(size_t count, std::chrono::milliseconds limit) const;
    // Connections accepted so far.
    int Connections() const;
    // Requests held ("hold") without an answer right now.
    int HeldRequests() const;
    // Lets every held request, and every one held later, go on to its canned
    // answer.
    void ReleaseHeld();

    // Each request is echoed as one line ("RequestRedirectL3 /client/query.asmx
    // user=alice") to this stream; null for none. Passwords are not echoed.
    void SetEcho(std::ostream* echo);

    // Answers one request on its connection: records it, then applies the first
    // scripted reply that matches, else fill() builds the canned answer. The
    // result is what the generated server function returns. Called by those
    // functions on the connection's thread.
    int Answer(struct soap* connection, const IncomingRequest& request,
               const std::function<void(CannedAnswers&)>& fill);
    // The service a connection's context belongs to.
    static TestAllocationService& ServiceOf(struct soap* connection);

private:
    void Run();
    void Serve(struct soap* connection, int number);
    void Record(struct soap* connection, const IncomingRequest& request);
    const ScriptedReply* MatchReply(const AllocationScript& script, const IncomingRequest& request);
    int Reply(struct soap* connection, const ScriptedReply& reply);
    bool Pause(int milliseconds);
    // Waits until ReleaseHeld (true) or the service stops (false).
    bool Hold();

    const AllocationServiceOptions m_options;
    struct soap* m_listener = nullptr;
    int m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;
    std::shared_ptr<const AllocationScript> m_script;
    std::map<size_t, int> m_replyUses; // by index in the script's replies
    std::vector<AllocationRequest> m_requests;
    int m_connections = 0;
    int m_held = 0;
    bool m_released = false;
    std::ostream* m_echo = nullptr;
    std::vector<std::thread> m_connectionThreads; // joined by the destructor
};

} // namespace TestPeer
