#pragma once

// Inside the gateway: the frame of one operation. Holds the shared context's
// lock from the request to the copied-out answer, runs the generated call
// with the call modes and the reply checks, and frees what the call read when
// the operation ends. Declared before the operation's result so that the
// result is complete before the context is cleared.

#include "AllocationH.h"
#include "CallResult.h"
#include "CxCommunication.h"
#include "SharedSoapContext.h"

#include <mutex>
#include <string>
#include <vector>

class CxCommunication::Operation final
{
public:
    Operation()
        : m_context(SharedSoapContext::Instance())
        , m_lock(m_context.Lock())
    {
    }
    ~Operation() { m_context.Clear(); }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    struct soap* Soap() const { return m_context.Soap(); }

    // call(soap) is a generated soap_call___... posting to endpoint.
    template <typename Call>
    int Run(const std::string& endpoint, Call&& call)
    {
        struct soap* soap = Soap();
        return m_context.Run(endpoint, [&] { return AllocationSoap::RunCall(soap, [&] { return call(soap); }); });
    }

private:
    SharedSoapContext& m_context;
    std::lock_guard<std::mutex> m_lock;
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
