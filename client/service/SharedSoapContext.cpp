/*
 * Holds one gSOAP context for the whole process and rebuilds it for each gateway's settings.
 * Configure records the TLS outcome in m_tlsReady and m_tlsFailure; Run then either returns
 * FailTls's error or makes the call under a PipeSignalGuard. Nothing here takes the mutex itself,
 * so the caller must hold it from Configure through Run to Clear, and copy the answer out before
 * Clear frees it.
 */
#include "SharedSoapContext.h"

#include "AllocationH.h"

#include <csignal>
#include <ctime>
#include <mutex>
#include <sys/socket.h>

namespace {

void initialiseTlsLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { soap_ssl_init(); });
}

} // namespace

PipeSignalGuard::PipeSignalGuard()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already pending belongs to someone else, so the destructor must leave it in place.
    m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    m_wasBlocked = sigismember(&previous, SIGPIPE) == 1;
}

PipeSignalGuard::~PipeSignalGuard()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // The signal has to be consumed before the unblocking below, which would otherwise deliver it.
    // The zero time-out makes this a poll that cannot stall.
    if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
        const struct timespec none = {0, 0};
        sigtimedwait(&pipe, nullptr, &none);
    }
    if (!m_wasBlocked)
        pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

SharedSoapContext& SharedSoapContext::Instance()
{
    static SharedSoapContext context;
    return context;
}

SharedSoapContext::SharedSoapContext()
    : m_soap(soap_new())
{
    initialiseTlsLibraryOnce();
    Configure(SoapContextSettings());
}

SharedSoapContext::~SharedSoapContext()
{
    soap_destroy(m_soap);
    soap_end(m_soap);
    soap_free(m_soap);
}

bool SharedSoapContext::Configure(const SoapContextSettings& settings)
{
    soap_destroy(m_soap);
    soap_end(m_soap);
    // Resetting the context drops the earlier gateway's time-outs, proxy and TLS state, so
    // settings left at 0 or empty below fall back to the runtime's defaults.
    soap_done(m_soap);
    soap_init(m_soap);

    // SOAP_SSL_DEFAULT asks for server authentication; without
    // SOAP_SSL_SKIP_HOST_CHECK the certificate must name the host, and
    // without SOAP_SSL_NO_DEFAULT_CA_PATH the system's authorities are trusted.
    const char* caFile = settings.caFile.empty() ? nullptr : settings.caFile.c_str();
    m_tlsReady = soap_ssl_client_context(m_soap, SOAP_SSL_DEFAULT, nullptr, nullptr, caFile, nullptr, nullptr)
        == SOAP_OK;
    m_tlsFailure.clear();
    if (!m_tlsReady) {
        const char* text = *soap_faultstring(m_soap);
        const char* detail = *soap_faultdetail(m_soap);
        // The fault texts are copied because the clean-up below may free them. Text "A" with
        // detail "B" is kept as "A: B".
        m_tlsFailure = text ? text : "TLS set-up failed";
        if (detail && *detail)
            m_tlsFailure += std::string(": ") + detail;
        soap_destroy(m_soap);
        soap_end(m_soap);
    }

    m_soap->socket_flags = MSG_NOSIGNAL;
    if (settings.connectTimeout != 0)
        m_soap->connect_timeout = settings.connectTimeout;
    if (settings.sendTimeout != 0)
        m_soap->send_timeout = settings.sendTimeout;
    if (settings.receiveTimeout != 0)
        m_soap->recv_timeout = settings.receiveTimeout;

    // The context stores only a pointer, so it must point into the member, which outlives the
    // settings argument.
    m_proxyHost = settings.proxyHost;
    if (!m_proxyHost.empty()) {
        m_soap->proxy_host = m_proxyHost.c_str();
        m_soap->proxy_port = settings.proxyPort;
    }
    return m_tlsReady;
}

int SharedSoapContext::FailTls()
{
    return soap_set_sender_error(m_soap, "TLS set-up failed", m_tlsFailure.c_str(), SOAP_SSL_ERROR);
}

void SharedSoapContext::Clear()
{
    soap_destroy(m_soap);
    soap_end(m_soap);
}

bool SharedSoapContext::IsHttps(const std::string& endpoint)
{
    return endpoint.compare(0, 8, "https://") == 0;
}
