// Fuzzes the reading of allocation-service replies: the first byte picks one of
// the responses (both services, all operations), the rest is read as the reply
// through the generated receive call with the client's call hooks and result
// classification, as a client call reads it off the network. The simple-type
// text rules get the same bytes.

#include "AllocationH.h"
#include "AllocationNamespaces.h"
#include "CallResult.h"
#include "SimpleTypeText.h"
#include "SoapFuzzFrame.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

template <typename Response>
void receive(struct soap* soap, int (*recv)(struct soap*, Response*))
{
    Response response;
    AllocationSoap::CallHooks hooks(soap);
    hooks.Classify(recv(soap, &response));
}

void readReply(struct soap* soap, uint8_t which)
{
    switch (which % 16) {
    case 0: receive(soap, soap_recv___wsdovra__RequestRedirectL); break;
    case 1: receive(soap, soap_recv___wsdovra__RequestRedirectByRoleL); break;
    case 2: receive(soap, soap_recv___wsdovra__RequestRedirectL2); break;
    case 3: receive(soap, soap_recv___wsdovra__RequestRedirectByRoleL2); break;
    case 4: receive(soap, soap_recv___wsdovra__RequestRedirectL3); break;
    case 5: receive(soap, soap_recv___wsdovra__RequestRedirectByRoleL3); break;
    case 6: receive(soap, soap_recv___wsdovra__Reconfigure); break;
    case 7: receive(soap, soap_recv___wsdovra__RegisterEventL); break;
    case 8: receive(soap, soap_recv___wsdovra__RegisterEventL2); break;
    case 9: receive(soap, soap_recv___tarnixapi__RequestMonitorLayoutIDs); break;
    case 10: receive(soap, soap_recv___tarnixapi__RequestSaveLayoutInformation); break;
    case 11: receive(soap, soap_recv___tarnixapi__RequestValidateCredentials); break;
    case 12: receive(soap, soap_recv___tarnixapi__DoCommandLogoff); break;
    case 13: receive(soap, soap_recv___tarnixapi__DoCommandReboot); break;
    case 14: receive(soap, soap_recv___tarnixapi__DoCommandPowercycle); break;
    default: receive(soap, soap_recv___tarnixapi__AccessRestriction); break;
    }
}

void parseTexts(const std::string& text)
{
    int64_t s = 0;
    uint32_t u = 0;
    uint64_t u64 = 0;
    bool b = false;
    int32_t e = 0;
    AllocationSoap::ParseSignedDecimal(text.c_str(), INT32_MIN, INT32_MAX, true, &s);
    AllocationSoap::ParseUnsignedDecimal(text.c_str(), UINT32_MAX, true, &u);
    AllocationSoap::ParseUnsigned64(text.c_str(), &u64);
    AllocationSoap::ParseBoolean(text.c_str(), &b);
    AllocationSoap::ParseEnumerationNumber(text.c_str(), &e);
    const AllocationSoap::FlagName flags[] = {{1, "IgnorePublicRoles"}};
    AllocationSoap::ParseFlagWords(text.c_str(), flags, 1);
    AllocationSoap::EscapeNarrowText(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSoapReply(data, size, [](struct soap* soap, uint8_t which, const std::string& reply) {
        parseTexts(reply);
        readReply(soap, which);
    });
}
