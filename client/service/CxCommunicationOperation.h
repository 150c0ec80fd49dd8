#pragma once

// Inside the gateway: the frame of one operation. The call gets a SOAP context
// of its own (SoapCall), made from the gateway's settings, which belongs to the
// gateway's running calls and to the calling thread's SoapCallGroup (a request
// worker's canceller) while the operation lives, and which is freed, with
// everything the call read, when the operation ends. No lock is held across
// the network, so calls of different threads never wait for each other.
// Declared before the operation's result so that the result is complete
// before the context goes.

#include "AllocationH.h"
#include "CallResult.h"
#include "CxCommunication.h"
#include "SoapCall.h"
#include "SoapCallGroup.h"

#include <string>
#include <vector>

class CxCommunication::Operation final
{
public:
    explicit Operation(CxCommunication& gateway)
        : m_call(gateway.m_SoapSettings)
        , m_member(m_call, {&gateway.m_RunningCalls, SoapCallGroup::OfThisThread()})
    {
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    struct soap* Soap() const { return m_call.Soap(); }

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

private:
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

// The protocols a generation-2 or generation-3 request offers: OstrelLumo
// when asked for or (automatic, protocol 0) available by bit value 2, then
// MsRdp when asked for or available by bit value 1.
std::vector<wsdovra__SessionProtocol> SupportedProtocols(int protocol, int availableProtocols);
