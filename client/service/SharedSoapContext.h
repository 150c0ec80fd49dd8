#pragma once

// The one SOAP context of the process, over which every call of every
// allocation-service gateway runs, and the lock that lets one call at a time
// use it. A gateway holds Lock() for the whole of each of its operations (the
// request, the call and the copying out of the answer) and while it sets the
// context up or leaves it; whatever the runtime allocated while reading an
// answer is freed when the operation ends.
//
// TLS of the context always asks for server authentication: the server's
// certificate must chain to a certificate authority of the system or of the
// gateway's CA file, and name the host the call goes to. When the TLS set-up
// itself fails (an unreadable CA file), every HTTPS call fails at once with
// SOAP_SSL_ERROR instead of connecting.
//
// Threads: any, under Lock(). The context lives until the process ends.

#include <mutex>
#include <string>

struct soap;

// How a gateway wants the context: TLS trust, time-outs, an HTTP proxy.
struct SoapContextSettings
{
    std::string caFile;    // PEM file of extra trusted authorities; empty: the system's only
    int sendTimeout = 0;   // seconds; 0 keeps the runtime's value
    int receiveTimeout = 0;
    int connectTimeout = 0;
    std::string proxyHost; // empty: no proxy
    int proxyPort = 0;
};

// While it lives, a write to a connection the server has closed cannot end
// the process with SIGPIPE: the signal is blocked on the calling thread and
// one it raised is taken away again before the thread's mask is restored.
// (The TLS layer writes to the socket without MSG_NOSIGNAL.)
class PipeSignalGuard final
{
public:
    PipeSignalGuard();
    ~PipeSignalGuard();
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

private:
    bool m_wasPending;
    bool m_wasBlocked;
};

class SharedSoapContext final
{
public:
    static SharedSoapContext& Instance();

    std::mutex& Lock() { return m_mutex; }

    // The context; only under Lock().
    struct soap* Soap() const { return m_soap; }

    // Initialises the context afresh with these settings (the settings of an
    // earlier gateway do not carry over). Under Lock(). Returns whether TLS
    // could be set up; the failure text is kept for the calls.
    bool Configure(const SoapContextSettings& settings);

    // Runs call() (a generated client call on Soap(), through
    // AllocationSoap::RunCall) unless the endpoint is https and TLS could not
    // be set up; then the context carries SOAP_SSL_ERROR with the reason and
    // nothing is sent. Under Lock().
    template <typename Call>
    int Run(const std::string& endpoint, Call&& call)
    {
        if (!m_tlsReady && IsHttps(endpoint))
            return FailTls();
        PipeSignalGuard guard;
        return call();
    }

    // Frees what the last call read and wrote. Under Lock().
    void Clear();

    static bool IsHttps(const std::string& endpoint);

    SharedSoapContext(const SharedSoapContext&) = delete;
    SharedSoapContext& operator=(const SharedSoapContext&) = delete;

private:
    SharedSoapContext();
    ~SharedSoapContext();
    int FailTls();

    std::mutex m_mutex;
    struct soap* m_soap;
    std::string m_proxyHost; // the context refers to this text
    bool m_tlsReady = false;
    std::string m_tlsFailure;
};
