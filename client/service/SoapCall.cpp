#include "SoapCall.h"

#include "AllocationH.h"

#include <algorithm>
#include <arpa/inet.h>
#include <condition_variable>
#include <mutex>
#include <netdb.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>

namespace {

void initialiseTlsLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { soap_ssl_init(); });
}

SoapCall& callOf(struct soap* soap)
{
    return *static_cast<SoapCall*>(soap->user);
}

SOAP_SOCKET openHook(struct soap* soap, const char* endpoint, const char* host, int port)
{
    return callOf(soap).OnOpen(endpoint, host, port);
}

int closeHook(struct soap* soap, SOAP_SOCKET socket)
{
    return callOf(soap).OnClose(socket);
}

void tlsMessageHook(int writing, int /*version*/, int contentType, const void* /*bytes*/, size_t /*length*/,
                    SSL* /*ssl*/, void* call)
{
    static_cast<SoapCall*>(call)->OnTlsRecord(writing == 0, contentType);
}

bool isNumericAddress(const std::string& host)
{
    unsigned char address[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// Where a TLS context keeps its call, for the handshake hook.
int callIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

void tlsStateHook(const SSL* ssl, int where, int /*value*/)
{
    if ((where & SSL_CB_HANDSHAKE_START) == 0)
        return;
    SSL* connection = const_cast<SSL*>(ssl);
    if (auto* call = static_cast<SoapCall*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(connection), callIndex())))
        call->OnHandshakeStart(connection);
}

// How many look-ups may run on threads of their own at once, process-wide. A
// look-up that its call has left runs on until the resolver answers; a call
// that finds every such thread busy waits for one where an abort reaches it.
constexpr int MaxLookupThreads = 4;

} // namespace

// One look-up of a host name, on a thread of its own that owns what it uses
// (this object, shared with the call): a call that is ended goes on at once,
// and the thread ends on its own once the resolver answers. The state of
// every look-up is guarded by the one mutex of Lookups.
struct SoapCall::NameLookup
{
    bool answered = false;
    bool ended = false; // the call was ended meanwhile
    int error = 0;      // getaddrinfo's result
    std::vector<std::string> addresses; // numeric, in the resolver's order

    // Asks the resolver on the calling thread and stores the answer.
    void Resolve(const std::string& name);
};

namespace {

// The look-ups under way, process-wide. Never destroyed: a thread left
// behind may still use it while the process ends.
struct Lookups
{
    std::mutex mutex;
    std::condition_variable changed; // a look-up answered or was ended, or a thread is free
    int threads = 0;
};

Lookups& lookups()
{
    static Lookups* const instance = new Lookups;
    return *instance;
}

} // namespace

void SoapCall::NameLookup::Resolve(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    std::vector<std::string> numeric;
    for (const addrinfo* entry = found; result == 0 && entry; entry = entry->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0 &&
            std::find(numeric.begin(), numeric.end(), text) == numeric.end())
            numeric.emplace_back(text);
    }
    if (found)
        freeaddrinfo(found);
    std::lock_guard<std::mutex> lock(lookups().mutex);
    error = result != 0 ? result : numeric.empty() ? EAI_NONAME : 0;
    addresses = std::move(numeric);
    answered = true;
}

SoapCall::SoapCall(const SoapContextSettings& settings)
    : m_settings(settings)
    , m_soap(soap_new())
{
    initialiseTlsLibraryOnce();
    Configure();
}

SoapCall::~SoapCall()
{
    soap_destroy(m_soap);
    soap_end(m_soap);
    soap_free(m_soap);
}

void SoapCall::Configure()
{
    m_soap->user = this;
    m_open = m_soap->fopen;
    m_soap->fopen = openHook;
    m_close = m_soap->fclosesocket;
    m_soap->fclosesocket = closeHook;

    // SOAP_SSL_DEFAULT asks for server authentication; without
    // SOAP_SSL_SKIP_HOST_CHECK the certificate must name the host, and
    // without SOAP_SSL_NO_DEFAULT_CA_PATH the system's authorities are trusted.
    const char* caFile = m_settings.caFile.empty() ? nullptr : m_settings.caFile.c_str();
    m_tlsReady = soap_ssl_client_context(m_soap, SOAP_SSL_DEFAULT, nullptr, nullptr, caFile, nullptr, nullptr)
        == SOAP_OK;
    if (!m_tlsReady) {
        const char* text = *soap_faultstring(m_soap);
        const char* detail = *soap_faultdetail(m_soap);
        m_tlsFailure = text ? text : "TLS set-up failed";
        if (detail && *detail)
            m_tlsFailure += std::string(": ") + detail;
        soap_destroy(m_soap);
        soap_end(m_soap);
    } else if (m_soap->ctx) {
        SSL_CTX_set_msg_callback(m_soap->ctx, tlsMessageHook);
        SSL_CTX_set_msg_callback_arg(m_soap->ctx, this);
        SSL_CTX_set_ex_data(m_soap->ctx, callIndex(), this);
        SSL_CTX_set_info_callback(m_soap->ctx, tlsStateHook);
    }

    m_soap->socket_flags = MSG_NOSIGNAL;
    if (m_settings.connectTimeout != 0)
        m_soap->connect_timeout = m_settings.connectTimeout;
    if (m_settings.sendTimeout != 0)
        m_soap->send_timeout = m_settings.sendTimeout;
    if (m_settings.receiveTimeout != 0)
        m_soap->recv_timeout = m_settings.receiveTimeout;
    if (!m_settings.proxyHost.empty()) {
        m_soap->proxy_host = m_settings.proxyHost.c_str();
        m_soap->proxy_port = m_settings.proxyPort;
    }
}

int SoapCall::FailTls()
{
    return soap_set_sender_error(m_soap, "TLS set-up failed", m_tlsFailure.c_str(), SOAP_SSL_ERROR);
}

bool SoapCall::IsHttps(const std::string& endpoint)
{
    return endpoint.compare(0, 8, "https://") == 0;
}

bool SoapCall::LookUp(const std::string& name, std::vector<std::string>& addresses)
{
    auto lookup = std::make_shared<NameLookup>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_aborted)
            m_lookup = lookup;
        else
            lookup->ended = true;
    }
    Lookups& all = lookups();
    std::unique_lock<std::mutex> lock(all.mutex);
    all.changed.wait(lock, [&] { return lookup->ended || all.threads < MaxLookupThreads; });
    if (!lookup->ended) {
        ++all.threads;
        try {
            std::thread([lookup, name] {
                lookup->Resolve(name);
                Lookups& all = lookups();
                std::lock_guard<std::mutex> lock(all.mutex);
                --all.threads;
                all.changed.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to spare: the name is looked up here, where no abort
            // reaches it.
            --all.threads;
            lock.unlock();
            lookup->Resolve(name);
            lock.lock();
        }
        all.changed.wait(lock, [&] { return lookup->answered || lookup->ended; });
    }
    if (!lookup->answered) {
        lock.unlock();
        soap_set_receiver_error(m_soap, "Call ended", "the call was ended while it looked up the host",
                                SOAP_TCP_ERROR);
        return false;
    }
    const int error = lookup->error;
    addresses = lookup->addresses;
    lock.unlock();
    if (error != 0) {
        // As the runtime's own look-up fails.
        soap_set_receiver_error(m_soap, gai_strerror(error), "getaddrinfo failed in tcp_connect()", SOAP_TCP_ERROR);
        return false;
    }
    return true;
}

int SoapCall::OpenAt(const char* endpoint, const char* host, int port, const std::string& address)
{
    if (m_soap->proxy_host) {
        // The connection goes to the proxy, which is told the host's name.
        const char* proxy = m_soap->proxy_host;
        m_soap->proxy_host = address.c_str();
        const SOAP_SOCKET socket = m_open(m_soap, endpoint, host, port);
        m_soap->proxy_host = proxy;
        return socket;
    }
    if (address == host)
        return m_open(m_soap, endpoint, host, port); // a numeric address already
    // The runtime connects to the address; TLS asks the server for the host's
    // certificate (SNI) and checks the host's name in it (OnHandshakeStart)
    // in place of the runtime's check, which would look for the address.
    const auto flags = m_soap->ssl_flags;
    m_soap->ssl_flags |= SOAP_SSL_SKIP_HOST_CHECK;
    m_serverName = host;
    const SOAP_SOCKET socket = m_open(m_soap, endpoint, address.c_str(), port);
    m_serverName.clear();
    m_soap->ssl_flags = flags;
    return socket;
}

void SoapCall::OnHandshakeStart(SSL* ssl)
{
    if (m_serverName.empty())
        return;
    SSL_set_tlsext_host_name(ssl, m_serverName.c_str());
    // Only a certificate that names the host is verified.
    SSL_set1_host(ssl, m_serverName.c_str());
}

int SoapCall::OnOpen(const char* endpoint, const char* host, int port)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_aborted) {
            soap_set_receiver_error(m_soap, "Call ended", "the call was ended before it connected", SOAP_TCP_ERROR);
            return SOAP_INVALID_SOCKET;
        }
    }
    // The name is looked up here, where an end reaches it, and the runtime
    // connects to the addresses found, one after another, resolving nothing
    // itself. (Through a proxy the connection goes to the proxy.)
    if (!host)
        return m_open(m_soap, endpoint, host, port); // nothing to connect to: the runtime says so
    const std::string name = m_soap->proxy_host ? m_soap->proxy_host : host;
    std::vector<std::string> addresses;
    if (name.empty() || isNumericAddress(name))
        addresses.push_back(name);
    else if (!LookUp(name, addresses))
        return SOAP_INVALID_SOCKET;
    SOAP_SOCKET socket = SOAP_INVALID_SOCKET;
    for (size_t next = 0; next < addresses.size(); ++next) {
        if (next > 0) {
            // The failed attempt has closed its socket, and the next one is
            // likely to get its number again: that number is this call's to
            // shut once more, and the context no longer holds the closed one.
            std::lock_guard<std::mutex> lock(m_mutex);
            __atomic_store_n(&m_soap->socket, SOAP_INVALID_SOCKET, __ATOMIC_RELAXED);
            m_closed.clear();
        }
        socket = OpenAt(endpoint, host, port, addresses[next]);
        if (soap_valid_socket(socket) || Aborted())
            break;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only a socket of its own makes the numbers it closed free to shut again;
    // after a failed open the runtime may still hold a closed one.
    if (soap_valid_socket(socket))
        m_closed.clear();
    // Ended while it connected (when the socket number could not yet be seen).
    if (m_aborted && soap_valid_socket(socket))
        shutdown(socket, SHUT_RDWR);
    return socket;
}

int SoapCall::OnClose(int socket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed.push_back(socket);
    return m_close(m_soap, socket);
}

void SoapCall::OnTlsRecord(bool received, int contentType)
{
    if (received && (contentType == SSL3_RT_HANDSHAKE || contentType == SSL3_RT_ALERT)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peerSpokeTls = true;
    }
}

void SoapCall::Abort()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_aborted = true;
    if (const std::shared_ptr<NameLookup> lookup = m_lookup.lock()) {
        Lookups& all = lookups();
        std::lock_guard<std::mutex> ended(all.mutex);
        lookup->ended = true;
        all.changed.notify_all();
    }
    // The runtime stores the socket number without our lock, as soon as it
    // has made the socket; a number this call has already closed may belong
    // to someone else's connection by now and is left alone.
    const SOAP_SOCKET socket = __atomic_load_n(&m_soap->socket, __ATOMIC_RELAXED);
    if (soap_valid_socket(socket) && std::find(m_closed.begin(), m_closed.end(), socket) == m_closed.end())
        shutdown(socket, SHUT_RDWR);
}

bool SoapCall::Aborted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_aborted;
}

bool SoapCall::PeerSpokeTls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peerSpokeTls;
}
