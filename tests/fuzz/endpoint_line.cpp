// Fuzzes the reader of the receiver's endpoint line and every accessor over
// the proxy text it keeps.

#include "IceTralvicEndpoint.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IceTralvicEndpoint endpoint;
    endpoint.ParseLine(std::string(reinterpret_cast<const char*>(data), size));
    endpoint.IsValid();
    endpoint.GetIdentity();
    endpoint.IsTcp();
    endpoint.IsSsl();
    endpoint.GetPort();
    endpoint.GetAdapterEndpoint();
    endpoint.Clear();
    endpoint.GetHost();
    return 0;
}
