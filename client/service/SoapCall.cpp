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

bool isNumericAddress(const char* host)
{
    unsigned char address[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, host, address) == 1 || inet_pton(AF_INET6, host, address) == 1;
}

} // namespace

// One look-up of a host name on a thread of its own, which owns what it uses
// (this object, shared with the call): a call that is ended goes on at once,
// and the thread ends on its own once the resolver answers.
struct SoapCall::NameLookup
{
    std::mutex mutex;
    std::condition_variable changed;
    bool answered = false;
    bool ended = false; // the call was ended meanwhile
    int error = 0;      // getaddrinfo's result
};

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

bool SoapCall::LookUp(const char* host)
{
    if (!host || isNumericAddress(host))
        return true; // nothing for the resolver to do
    auto lookup = std::make_shared<NameLookup>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_aborted)
            lookup->ended = true;
        else
            m_lookup = lookup;
    }
    if (!lookup->ended) {
        try {
            std::thread([lookup, name = std::string(host)] {
                addrinfo hints{};
                hints.ai_family = AF_UNSPEC;
                hints.ai_socktype = SOCK_STREAM;
                addrinfo* found = nullptr;
                const int error = getaddrinfo(name.c_str(), nullptr, &hints, &found);
                if (found)
                    freeaddrinfo(found);
                std::lock_guard<std::mutex> lock(lookup->mutex);
                lookup->error = error;
                lookup->answered = true;
                lookup->changed.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            return true; // no thread to spare: the runtime looks the name up itself
        }
    }
    std::unique_lock<std::mutex> lock(lookup->mutex);
    lookup->changed.wait(lock, [&] { return lookup->answered || lookup->ended; });
    if (!lookup->answered) {
        soap_set_receiver_error(m_soap, "Call ended",
                                "the call was ended while it looked up the host", SOAP_TCP_ERROR);
        return false;
    }
    if (lookup->error != 0) {
        // As the runtime's own look-up fails, without asking the resolver twice.
        soap_set_receiver_error(m_soap, gai_strerror(lookup->error),
                                "getaddrinfo failed in tcp_connect()", SOAP_TCP_ERROR);
        return false;
    }
    return true;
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
    // The runtime resolves the name before it makes the socket, where an end
    // cannot reach it: the name is looked up first where it can. (The
    // runtime's own look-up then finds an answer the resolver has just given.)
    // (Through a proxy the connection goes to the proxy.)
    if (!LookUp(m_soap->proxy_host ? m_soap->proxy_host : host))
        return SOAP_INVALID_SOCKET;
    const SOAP_SOCKET socket = m_open(m_soap, endpoint, host, port);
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
        std::lock_guard<std::mutex> ended(lookup->mutex);
        lookup->ended = true;
        lookup->changed.notify_all();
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
