#pragma once

// One call's own SOAP context, made from its gateway's settings when the call
// begins and freed when it ends, so that calls of different threads never
// share a context and never wait for each other. Another thread may end the
// call at once (Abort): its socket is shut down in whatever step the call is
// (looking up the host's name, connecting, the TLS handshake, sending,
// waiting for the answer), and a call aborted before it connects never
// connects. The call then fails like a broken connection. The host's name
// (or the proxy's) is looked up on a thread of its own, which the call leaves
// behind when it is ended; that thread ends once the resolver answers,
// touching nothing of the call. At most four such threads run at once in the
// process; a call that finds none free waits for one, where an abort reaches
// it too. The runtime then connects to the addresses found, in the
// resolver's order, and looks nothing up itself.
//
// TLS always asks for server authentication: the server's certificate must
// chain to a certificate authority of the system or of the gateway's CA file,
// and name the host the call goes to (the name, also when the connection goes
// to an address the name was looked up to; the server is told the name).
// When the TLS set-up itself fails (an unreadable CA file), an HTTPS call
// fails at once with SOAP_SSL_ERROR instead of connecting.
//
// Threads: made, run and destroyed on one thread; Abort, Aborted and
// PeerSpokeTls from any thread while the object lives (SoapCallGroup keeps
// Abort and the destruction apart).

#include "PipeSignalGuard.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct soap;
typedef struct ssl_st SSL;

// How a gateway wants its calls made: TLS trust, time-outs, an HTTP proxy.
struct SoapContextSettings
{
    std::string caFile;    // PEM file of extra trusted authorities; empty: the system's only
    int sendTimeout = 0;   // seconds; 0 keeps the runtime's value
    int receiveTimeout = 0;
    int connectTimeout = 0;
    std::string proxyHost; // empty: no proxy
    int proxyPort = 0;
};

class SoapCall final
{
public:
    explicit SoapCall(const SoapContextSettings& settings);
    ~SoapCall();
    SoapCall(const SoapCall&) = delete;
    SoapCall& operator=(const SoapCall&) = delete;

    // The context, for the generated call and for reading its fault.
    struct soap* Soap() const { return m_soap; }

    const SoapContextSettings& Settings() const { return m_settings; }

    // Whether TLS could be set up with these settings; the reason when not.
    bool TlsReady() const { return m_tlsReady; }
    const std::string& TlsFailure() const { return m_tlsFailure; }

    // Runs call() (a generated client call on Soap(), through
    // AllocationSoap::RunCall) unless the endpoint is https and TLS could not
    // be set up; then the context carries SOAP_SSL_ERROR with the reason and
    // nothing is sent. SIGPIPE is kept from the process meanwhile.
    template <typename Call>
    int Run(const std::string& endpoint, Call&& call)
    {
        if (!m_tlsReady && IsHttps(endpoint))
            return FailTls();
        PipeSignalGuard guard;
        return call();
    }

    // Ends the call at once, or before it connects. Any thread.
    void Abort();
    bool Aborted() const;
    // Whether the server answered the TLS handshake at all (a handshake
    // message or an alert came back): false when nothing that speaks TLS
    // listens where the call went.
    bool PeerSpokeTls() const;

    static bool IsHttps(const std::string& endpoint);

    // The runtime's hooks (public for the C callbacks only).
    int OnOpen(const char* endpoint, const char* host, int port);
    int OnClose(int socket);
    void OnTlsRecord(bool received, int contentType);
    void OnHandshakeStart(SSL* ssl);

private:
    struct NameLookup;

    int FailTls();
    void Configure();
    // Looks name up where Abort reaches it: its numeric addresses; false
    // (with the context's error set) when the call was ended meanwhile or the
    // name is unknown.
    bool LookUp(const std::string& name, std::vector<std::string>& addresses);
    // The runtime's open towards one address found for host (or for the proxy).
    int OpenAt(const char* endpoint, const char* host, int port, const std::string& address);

    const SoapContextSettings m_settings; // the context refers to its proxy host text
    struct soap* m_soap;
    bool m_tlsReady = false;
    std::string m_tlsFailure;
    int (*m_open)(struct soap*, const char*, const char*, int) = nullptr;
    int (*m_close)(struct soap*, int) = nullptr;
    std::string m_serverName; // while the runtime connects to an address: the host's name, for TLS

    mutable std::mutex m_mutex; // orders Abort against opening and closing the socket
    bool m_aborted = false;
    bool m_peerSpokeTls = false;
    std::vector<int> m_closed; // sockets this call closed since it last opened one
    std::weak_ptr<NameLookup> m_lookup; // the look-up under way, if any
};
