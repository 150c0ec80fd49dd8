#pragma once

// Inside the gateway: the frame of one operation. The call gets a SOAP context
// of its own (SoapCall), made from the gateway's settings, which belongs to the
// gateway's running calls and to the calling thread's SoapCallGroup (a request
// worker's canceller) while the operation lives, and which is freed, with
// everything the call read, when the operation ends. No lock is held across
// the network, so calls of different threads never wait for each other.
//
// The operation holds, from its construction on, all that it reads of its
// gateway: copies of the endpoints, the server address and the agent, and a
// share of the gateway's CallState (the enabled flag, the running calls, the
// time-zone cache). Its steps reach the gateway through it only, so an
// operation that ends after its gateway was destroyed touches nothing freed.
// Declared before the operation's result so that the result is complete
// before the context goes.

#include "AllocationH.h"
#include "CallResult.h"
#include "CxCommunication.h"
#include "SoapCall.h"
#include "SoapCallGroup.h"
#include "TimeHelpers.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

// What the calls of a gateway touch of it while they run, shared by the
// gateway and each of its running calls. Any thread.
struct CxCommunication::CallState
{
    CallState() { InitTimeZoneCache(&timeZoneCache); }
    ~CallState() { FreeTimeZoneCache(&timeZoneCache); }
    CallState(const CallState&) = delete;
    CallState& operator=(const CallState&) = delete;

    std::atomic<uint8_t> enabled{1}; // cleared by Disable and by the gateway's destructor
    SoapCallGroup runningCalls;      // the gateway's calls while they run
    std::mutex timeZoneMutex;        // the time-zone cache, for calls of several threads
    TimeZoneCache timeZoneCache{};
};

class CxCommunication::Operation final
{
public:
    // Made on the calling thread while the gateway is alive (the caller's
    // share or ownership keeps it so); everything afterwards needs only the
    // operation.
    explicit Operation(const CxCommunication& gateway)
        : m_state(gateway.m_CallState)
        , m_serverUrl(gateway.m_ServerUrl)
        , m_url(gateway.m_Url)
        , m_apiUrl(gateway.m_Url_TarnixApi)
        , m_secureApiUrl(gateway.m_Url_SecureTarnixApi)
        , m_agentVersion(gateway.m_AgentVersion)
        , m_lcid(gateway.m_Lcid)
        , m_call(gateway.m_SoapSettings)
        , m_member(m_call, {&m_state->runningCalls, SoapCallGroup::OfThisThread()})
    {
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    struct soap* Soap() const { return m_call.Soap(); }

    // The gateway's texts as they were when the operation began.
    const std::string& ServerUrl() const { return m_serverUrl; }
    const std::string& Url() const { return m_url; }
    const std::string& ApiUrl() const { return m_apiUrl; }
    const std::string& SecureApiUrl() const { return m_secureApiUrl; }
    const std::string& AgentVersion() const { return m_agentVersion; }
    uint16_t Lcid() const { return m_lcid; }

    // Whether the gateway is still enabled (not replaced, not destroyed).
    bool Enabled() const { return m_state->enabled != 0; }
    uint8_t EnabledFlag() const { return m_state->enabled.load(); }

    // The local time zone into a request's element.
    void FillTimeZone(TimeZoneElement& zone);
    // The current time, through the gateway's time-zone cache.
    void SystemTime(SYSTEMTIME* now);

    // call(soap) is a generated soap_call___... posting to endpoint.
    template <typename Call>
    int Run(const std::string& endpoint, Call&& call)
    {
        struct soap* soap = Soap();
        return m_call.Run(endpoint, [&] { return AllocationSoap::RunCall(soap, [&] { return call(soap); }); });
    }

    // Whether the call was ended from another thread (a cancel, or the
    // gateway going away).
    bool Aborted() const { return m_call.Aborted(); }
    // Whether the server answered the TLS handshake of the call at all.
    bool PeerSpokeTls() const { return m_call.PeerSpokeTls(); }
    // Whether the call's own TLS set-up failed (an unreadable CA file), and why.
    bool TlsReady() const { return m_call.TlsReady(); }
    const std::string& TlsFailure() const { return m_call.TlsFailure(); }
    const std::string& CaFile() const { return m_call.Settings().caFile; }

private:
    const std::shared_ptr<CallState> m_state;
    const std::string m_serverUrl;
    const std::string m_url;
    const std::string m_apiUrl;
    const std::string m_secureApiUrl;
    const std::string m_agentVersion;
    const uint16_t m_lcid;
    SoapCall m_call;
    SoapCallGroup::Member m_member;
};

// The time zone of a request: the element, its two dates and the two names it
// points to, owned together for the duration of one call.
struct CxCommunication::TimeZoneElement
{
    TimeZoneElement();
    wsdovra__TIMEZONEINFORMATION element;
    wsdovra__SYSTEMTIME standardDate;
    wsdovra__SYSTEMTIME daylightDate;
    std::string daylightName;
    std::string standardName;
};

} // namespace ostrel_dovra_clientlib

// The protocols a generation-2 or generation-3 request offers: OstrelLumo
// when asked for or (automatic, protocol 0) available by bit value 2, then
// MsRdp when asked for or available by bit value 1.
std::vector<wsdovra__SessionProtocol> SupportedProtocols(int protocol, int availableProtocols);
