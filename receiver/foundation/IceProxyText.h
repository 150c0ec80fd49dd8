#pragma once

#include <Ice/Proxy.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ZyrUtilities {

// Text surgery on stringified proxies ("ident -t:ssl -h 10.0.0.1 -p 4000"), aware
// of double quotes, so that quoted IPv6 hosts ("-h \"::1\"") and quoted
// identities keep their colons and blanks. Plain functions; no state.
class IceProxyText final
{
public:
    // The text split at every colon outside quotes: the identity part first, then
    // one entry per endpoint (none for a proxy without endpoints).
    static std::vector<std::string> split(const std::string& text);
    static std::string join(const std::vector<std::string>& parts);

    // A host as it must stand after "-h": IPv6 addresses in double quotes.
    static std::string hostToken(const std::string& host);

    // Where the value of the first "-h" option of an endpoint text stands:
    // [valueBegin, valueEnd). False when the endpoint has no "-h" with a value.
    static bool findHost(const std::string& endpoint, std::size_t& optionBegin, std::size_t& valueBegin,
                         std::size_t& valueEnd);

    // Replaces the value of every "-h" (and of every numeric "-p") in an endpoint.
    static std::string replaceHostAndPort(const std::string& endpoint, const std::string& hostToken,
                                          const std::string& port);

    // True when some endpoint of the proxy names exactly this host.
    static bool namesHost(const Ice::ObjectPrx& proxy, const std::string& host);
    // The host of one endpoint (of its IP layer for ssl and ws), or empty.
    static std::string hostOf(const Ice::EndpointPtr& endpoint);

    // The address in a connection description line such as
    // "local address = 10.0.0.5:50012" or "remote address = ::1:42966": the text
    // after the label up to the port's colon (the last one on that line), without
    // IPv6 brackets. Empty when the label or the colon is missing.
    static std::string addressFromDescription(const std::string& description, const std::string& label);

    // Turns text back into a proxy with the proxy's own communicator.
    static Ice::ObjectPrx rebuild(const Ice::ObjectPrx& proxy, const std::string& text);
};

} // namespace ZyrUtilities
