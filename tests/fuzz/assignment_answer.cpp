// Fuzzes the gateway's reading of assignment answers: the first byte picks a
// generation (1, 2, 3, 3 with role), the rest is read as the reply through
// the generated receive call, and what was read goes through the readers the
// gateway uses on it: roles, protocols, the policy into session settings and
// every generation-3 assignment into its record.

#include "AllocationH.h"
#include "AllocationNamespaces.h"
#include "AnswerReaders.h"
#include "CallResult.h"
#include "CxCommunication.h"
#include "SoapFuzzFrame.h"

#include <cstdint>
#include <string>

using ostrel_dovra_clientlib::CxCommunication;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

template <typename Response>
Response* receive(struct soap* soap, Response& response, int (*recv)(struct soap*, Response*))
{
    AllocationSoap::CallHooks hooks(soap);
    return hooks.Classify(recv(soap, &response)) == SOAP_OK ? &response : nullptr;
}

void readRoles(const std::vector<wsdovra__RoleEntry*>* roles)
{
    if (!roles)
        return;
    for (const wsdovra__RoleEntry* role : *roles) {
        if (role)
            ReadRoleEntry(*role);
    }
}

template <typename Document>
void readSingleTarget(const Document* document, unsigned generation)
{
    if (!document)
        return;
    CxSessionSettings settings;
    CxCommunication::ConvertPolicy(document->Policy, settings, generation);
    readRoles(document->Roles);
}

void readAssignments(const wsdovra__RedirectDocument3* document)
{
    if (!document)
        return;
    readRoles(&document->Roles);
    for (const wsdovra__ExtendedRedirectInformation* item : document->AssignmentList) {
        if (item)
            ReadAssignment(*item);
    }
}

void readReply(struct soap* soap, uint8_t which)
{
    switch (which % 4) {
    case 0: {
        _wsdovra__RequestRedirectLResponse response;
        if (receive(soap, response, soap_recv___wsdovra__RequestRedirectL))
            readSingleTarget(response.RequestRedirectLResult, 1);
        break;
    }
    case 1: {
        _wsdovra__RequestRedirectL2Response response;
        if (receive(soap, response, soap_recv___wsdovra__RequestRedirectL2)) {
            readSingleTarget(response.RequestRedirectL2Result, 2);
            if (response.RequestRedirectL2Result)
                ReadProtocolList(response.RequestRedirectL2Result->Protocols);
        }
        break;
    }
    case 2: {
        _wsdovra__RequestRedirectL3Response response;
        if (receive(soap, response, soap_recv___wsdovra__RequestRedirectL3))
            readAssignments(response.RequestRedirectL3Result);
        break;
    }
    default: {
        _wsdovra__RequestRedirectByRoleL3Response response;
        if (receive(soap, response, soap_recv___wsdovra__RequestRedirectByRoleL3))
            readAssignments(response.RequestRedirectByRoleL3Result);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSoapReply(data, size,
                         [](struct soap* soap, uint8_t which, const std::string&) { readReply(soap, which); });
}
