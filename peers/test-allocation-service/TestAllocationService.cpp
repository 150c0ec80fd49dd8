/*
 * Runs a SOAP server inside the process: one thread accepts connections and starts a further
 * thread for each. On a connection's thread gSOAP parses a request and calls the generated
 * operation, which comes back into Answer. There the request is recorded, its path checked and the
 * script consulted before a canned answer is built. Script, records, counters and stop flags are
 * shared under one mutex, and one condition variable announces changes to them. The destructor
 * sets the stop flag, wakes the waiting threads and joins them all before it frees the listening
 * context.
 */
#include "TestAllocationService.h"

#include "AllocationH.h"
#include "AllocationNamespaces.h"
#include "CannedAnswers.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace TestPeer {

namespace {

// The service's state of one accepted connection, reached through the
// context's user pointer: what has been read on it since the last request.
struct ConnectionState
{
    TestAllocationService* service;
    int number;
    // The context's own receive function, saved so that recordingReceive can call on to it.
    size_t (*receive)(struct soap*, char*, size_t);
    std::string raw;
};

// Stands in for the context's receive function and keeps a copy of what passes through. A result
// of 0, for end of data or an error, adds nothing and is handed on unchanged.
size_t recordingReceive(struct soap* soap, char* buffer, size_t length)
{
    auto* connection = static_cast<ConnectionState*>(soap->user);
    const size_t n = connection->receive(soap, buffer, length);
    connection->raw.append(buffer, n);
    return n;
}

// The text is for the status line only; a status not listed still gets a word, so the line stays
// well formed.
const char* reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Writes a whole HTTP reply of our own on the connection, which then closes.
int sendRaw(struct soap* connection, int status, const std::string& contentType, const std::string& body,
            std::optional<uint64_t> announcedLength = std::nullopt, const std::string& contentEncoding = "")
{
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
    if (!contentType.empty())
        reply += "Content-Type: " + contentType + "\r\n";
    if (!contentEncoding.empty())
        reply += "Content-Encoding: " + contentEncoding + "\r\n";
    // The announced length may differ from the real one on purpose: with 10 announced and the body
    // "hello", the client gets 5 bytes and then the connection closes.
    reply += "Content-Length: " + std::to_string(announcedLength.value_or(body.size()));
    reply += "\r\nConnection: close\r\n\r\n" + body;
    connection->fsend(connection, reply.data(), reply.size());
    connection->keep_alive = 0;
    // Tells gSOAP that the reply has already gone out, so it must not send one of its own after
    // it.
    return SOAP_STOP;
}

// The text compressed in the gzip format.
std::string gzipped(const std::string& text)
{
    z_stream stream{};
    // 15 is zlib's largest window, and adding 16 selects a gzip header and trailer instead of the
    // zlib ones.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives an upper limit for the compressed size, so a single deflate call with
    // Z_FINISH can complete the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the upper limit to the bytes really written. The result is tested only
    // after deflateEnd, so the stream is released on failure too.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

// A SOAP 1.1 envelope declaring every prefix of the namespace table around a body.
std::string envelopeAround(const std::string& body)
{
    std::string envelope = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope";
    // The table ends with an entry whose id is null. With all prefixes declared, a scripted body
    // can use them without declaring any.
    for (const Namespace* n = namespaces; n->id; ++n)
        envelope += std::string(" xmlns:") + n->id + "=\"" + n->ns + "\"";
    return envelope + "><SOAP-ENV:Body>" + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The four codes defined by SOAP 1.1 get the envelope's prefix, so "Server" becomes
// "SOAP-ENV:Server". Any other code passes through as written, with whatever prefix the script
// gave it.
std::string faultCode(const std::string& code)
{
    if (code == "Client" || code == "Server" || code == "MustUnderstand" || code == "VersionMismatch")
        return "SOAP-ENV:" + code;
    return code;
}

// Management and allocation requests have separate addresses, and a request sent to the other
// kind's address is refused by Answer with 404.
bool pathFits(const IncomingRequest& request, const std::string& path)
{
    if (request.management)
        return path == "/api/api.asmx";
    return path == "/client/query.asmx" || path == "/resource/query.asmx";
}

void stripQuotes(std::string& text)
{
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
}

} // namespace

// Each failure frees the context before throwing, because the destructor does not run for an
// object that was never completed.
TestAllocationService::TestAllocationService(std::shared_ptr<const AllocationScript> script,
                                             const AllocationServiceOptions& options)
    : m_options(options)
    , m_script(std::move(script))
{
    m_listener = soap_new2(SOAP_IO_KEEPALIVE, SOAP_IO_KEEPALIVE);
    m_listener->bind_flags = SO_REUSEADDR;
    m_listener->accept_timeout = -100000; // 100 ms, to see a stop
    if (!m_options.certificateFile.empty()
        && soap_ssl_server_context(m_listener, SOAP_SSL_NO_AUTHENTICATION, m_options.certificateFile.c_str(),
                                   nullptr, nullptr, nullptr, nullptr, nullptr, "test-allocation-service")) {
        soap_free(m_listener);
        throw std::runtime_error("test-allocation-service: cannot use the certificate " + m_options.certificateFile);
    }
    if (!soap_valid_socket(soap_bind(m_listener, m_options.host.c_str(), m_options.port, 16))) {
        soap_free(m_listener);
        throw std::runtime_error("test-allocation-service: cannot listen on " + m_options.host + ":"
                                 + std::to_string(m_options.port));
    }
    // With port 0 the system picks the port at bind, so the real one is read back from the socket.
    // It arrives in network byte order.
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(m_listener->master, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last: Run uses the listener, the mutex and the script, which must all be ready by
    // then.
    m_thread = std::thread([this] { Run(); });
}

TestAllocationService::~TestAllocationService()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // The accepting thread is joined first because it alone adds to m_connectionThreads; after
    // that the list can be walked without the lock.
    m_thread.join();
    for (std::thread& connection : m_connectionThreads)
        connection.join();
    // Only now is no thread left that could accept on this context or copy it.
    soap_destroy(m_listener);
    soap_end(m_listener);
    soap_free(m_listener);
}

// Valid only while Serve is running for this connection, since the user pointer refers to a local
// variable there.
TestAllocationService& TestAllocationService::ServiceOf(struct soap* connection)
{
    return *static_cast<ConnectionState*>(connection->user)->service;
}

int TestAllocationService::Port() const
{
    return m_port;
}

std::string TestAllocationService::Url() const
{
    return (m_options.certificateFile.empty() ? "http://" : "https://") + m_options.host + ":"
        + std::to_string(m_port);
}

// A request being answered holds its own reference to the old script and finishes with it. The use
// counts are cleared because they are keyed by position in the old list of replies.
void TestAllocationService::SetScript(std::shared_ptr<const AllocationScript> script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = std::move(script);
    m_replyUses.clear();
}

std::vector<AllocationRequest> TestAllocationService::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so the caller can read it while further requests arrive.
    return m_requests;
}

// Returns at once when enough requests are already there. Otherwise Record's notification wakes it
// to count again, and the lock is released while it waits.
bool TestAllocationService::WaitForRequests(size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_requests.size() >= count; });
}

int TestAllocationService::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

int TestAllocationService::HeldRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

void TestAllocationService::ReleaseHeld()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing sets this back to false, so from here on Hold returns without waiting.
        m_released = true;
    }
    m_changed.notify_all();
}

// The stream is written to under the same lock, so once this returns the previous stream is no
// longer used. The new one must stay valid until it is replaced or the service is gone.
void TestAllocationService::SetEcho(std::ostream* echo)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_echo = echo;
}

void TestAllocationService::Run()
{
    // A client that has gone (a time-out of its own) must not end the test
    // process with SIGPIPE when an answer is written to it: the signal stays
    // blocked, and pending, on the service's threads only (a thread started
    // here inherits the mask).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        {
            // Looked at before each accept. As accept gives up after its time-out, a stop is
            // noticed even when no client connects.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
        }
        const SOAP_SOCKET socket = soap_accept(m_listener);
        if (!soap_valid_socket(socket))
            continue;
        // Each connection gets a context of its own, because a gSOAP context may not be used by
        // two threads at once.
        struct soap* connection = soap_copy(m_listener);
        if (!connection) {
            close(socket);
            continue;
        }
        connection->socket = socket;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Numbers start at 1, and the recorded requests carry them, so a test can tell whether two
        // requests shared a connection.
        const int number = ++m_connections;
        m_connectionThreads.emplace_back([this, connection, number] { Serve(connection, number); });
    }
}

void TestAllocationService::Serve(struct soap* connection, int number)
{
    connection->recv_timeout = 10;
    connection->send_timeout = 10;
    // The original receive function must be saved before it is replaced below, or recordingReceive
    // would end up calling itself.
    ConnectionState state{this, number, connection->frecv, std::string()};
    connection->user = &state;
    connection->frecv = recordingReceive;
    // Without a certificate the handshake is passed over. If the handshake fails, no request is
    // served and control goes straight to the clean-up. soap_serve handles further requests while
    // the connection is kept alive, all with the same state.
    if (m_options.certificateFile.empty() || soap_ssl_accept(connection) == SOAP_OK)
        soap_serve(connection);
    // gSOAP's order: first the managed objects, then the other data and the connection, and last
    // the context itself.
    soap_destroy(connection);
    soap_end(connection);
    soap_free(connection);
}

void TestAllocationService::Record(struct soap* connection, const IncomingRequest& request)
{
    auto* state = static_cast<ConnectionState*>(connection->user);
    AllocationRequest r;
    r.operation = request.operation;
    r.scheme = m_options.certificateFile.empty() ? "http" : "https";
    r.path = connection->path;
    r.soapAction = connection->action ? connection->action : "";
    stripQuotes(r.soapAction);
    r.user = request.user;
    r.role = request.role;
    r.password = request.password;
    r.connection = state->number;
    // Takes the bytes gathered so far and leaves the connection's buffer empty, so the next
    // request on a kept-alive connection starts its own.
    r.raw.swap(state->raw);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_echo) {
            *m_echo << r.operation << " " << r.path << " user=" << r.user;
            if (r.role)
                *m_echo << " role=" << *r.role;
            *m_echo << std::endl;
        }
        // Stored before the notification below, so a thread woken in WaitForRequests already finds
        // the request counted.
        m_requests.push_back(std::move(r));
    }
    m_changed.notify_all();
}

// The first match in script order wins, and finding it uses up one of its turns. With times at 2,
// the first two matching requests get the reply; for the third the count of 2 is no longer below
// the limit, so the search goes on to later entries. A negative times sets no limit.
const ScriptedReply* TestAllocationService::MatchReply(const AllocationScript& script,
                                                       const IncomingRequest& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < script.replies.size(); ++i) {
        const ScriptedReply& reply = script.replies[i];
        if (reply.operation != "*" && reply.operation != request.operation)
            continue;
        // A user or role left out of the scripted reply matches any. A role that is given does not
        // match a request without one.
        if ((reply.user && *reply.user != request.user) || (reply.role && reply.role != request.role))
            continue;
        if (reply.times >= 0 && m_replyUses[i] >= reply.times)
            continue;
        ++m_replyUses[i];
        // Points into the script, so the caller has to hold its reference to the script for as
        // long as it uses the reply.
        return &reply;
    }
    return nullptr;
}

bool TestAllocationService::Pause(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for gives true when the service is stopping, hence the negation: true means the full
    // pause has passed, false that it was cut short.
    return !m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_stopping; });
}

bool TestAllocationService::Hold()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_held;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_stopping || m_released; });
    --m_held;
    // Stopping outweighs release: if both are set, the request is dropped rather than answered.
    return !m_stopping;
}

int TestAllocationService::Reply(struct soap* connection, const ScriptedReply& reply)
{
    switch (reply.kind) {
    case ScriptedReply::Kind::Fault:
        // Prepares the fault structure that the next two pointers lead into. The strings are
        // copied into the context's memory, since they must last until gSOAP sends the fault after
        // this returns.
        soap_fault(connection);
        *soap_faultcode(connection) = soap_strdup(connection, faultCode(reply.code).c_str());
        *soap_faultstring(connection) = soap_strdup(connection, reply.text.c_str());
        return SOAP_FAULT;
    case ScriptedReply::Kind::Http:
        return sendRaw(connection, reply.status, reply.contentType, reply.text, reply.announcedLength);
    case ScriptedReply::Kind::Body:
        return sendRaw(connection, 200, "text/xml; charset=utf-8", envelopeAround(reply.text));
    case ScriptedReply::Kind::Gzip:
        return sendRaw(connection, 200, "text/xml; charset=utf-8", gzipped(envelopeAround(reply.text)), std::nullopt,
                       "gzip");
    case ScriptedReply::Kind::Envelope:
        return sendRaw(connection, 200, "text/xml; charset=utf-8", reply.text);
    case ScriptedReply::Kind::Close:
        connection->keep_alive = 0;
        return SOAP_STOP;
    // Answer deals with the two waiting kinds itself and does not pass them here; they are listed
    // so that the switch covers them.
    case ScriptedReply::Kind::Delay:
    case ScriptedReply::Kind::Hold:
        break;
    }
    return SOAP_OK;
}

int TestAllocationService::Answer(struct soap* connection, const IncomingRequest& request,
                                  const std::function<void(CannedAnswers&)>& fill)
{
    // Recording comes first, so requests that end in a 404, a fault or a closed connection are
    // seen by the tests as well.
    Record(connection, request);
    if (!pathFits(request, connection->path))
        return sendRaw(connection, 404, "text/html", "<html><body>Not Found</body></html>");
    // Takes a reference under the lock and works without it afterwards. This keeps the script
    // alive through a long pause, even if SetScript replaces it meanwhile.
    std::shared_ptr<const AllocationScript> script;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        script = m_script;
    }
    if (const ScriptedReply* reply = MatchReply(*script, request)) {
        const bool waits = reply->kind == ScriptedReply::Kind::Delay || reply->kind == ScriptedReply::Kind::Hold;
        if (!waits)
            return Reply(connection, *reply);
        // A wait that runs its course falls through to the normal answer below; one cut short by
        // the service stopping closes the connection without a reply.
        if (!(reply->kind == ScriptedReply::Kind::Delay ? Pause(reply->delayMs) : Hold())) {
            connection->keep_alive = 0;
            return SOAP_STOP;
        }
    }
    // Scripted replies were tried before this, so they can also answer a generation the script
    // does not serve. Generation 0 marks requests outside the three generations and skips the
    // test.
    if (request.generation && !script->ServesGeneration(request.generation)) {
        soap_fault(connection);
        *soap_faultcode(connection) = soap_strdup(connection, "wsdovra:UnknownOperation");
        *soap_faultstring(connection) =
            soap_strdup(connection, ("The operation " + request.operation + " is not supported").c_str());
        return SOAP_FAULT;
    }
    CannedAnswers answers(connection, *script);
    fill(answers);
    // Tells the generated function to serialize and send the response that fill has just
    // completed.
    return SOAP_OK;
}

} // namespace TestPeer
