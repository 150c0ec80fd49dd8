/*
 * Looks up both services' namespace URIs by prefix in the generated table, builds SOAPAction
 * values from them, and sets a context's modes and reply limit before a call.
 */
#include "AllocationNamespaces.h"

#include "AllocationH.h"

#include <cstring>

// The runtime's global namespace table, as soapcpp2 wrote it from the header.
#include "AllocationService.nsmap"

namespace AllocationSoap {

namespace {

const char* uriOf(const char* prefix)
{
    // The table ends at the entry whose id is null.
    for (const Namespace* n = namespaces; n->id; ++n) {
        if (!std::strcmp(n->id, prefix))
            return n->ns;
    }
    // Empty rather than null, since the action functions build a std::string from it; the action
    // would then be "/" and the operation name.
    return "";
}

} // namespace

const char* AllocationServiceNamespace()
{
    return uriOf("wsdovra");
}

const char* ManagementApiNamespace()
{
    return uriOf("tarnixapi");
}

std::string AllocationServiceAction(const std::string& operation)
{
    return std::string(AllocationServiceNamespace()) + "/" + operation;
}

std::string ManagementApiAction(const std::string& operation)
{
    return std::string(ManagementApiNamespace()) + "/" + operation;
}

int CallMode()
{
    return SOAP_IO_KEEPALIVE | SOAP_XML_GRAPH;
}

void PrepareCall(struct soap* soap)
{
    soap->mode = CallMode();
    soap->omode = CallMode();
    // Also bounds a chunked reply, which announces no length for CallHooks::OnReplyHeader to
    // refuse.
    soap->recv_maxlength = MaxReplyLength;
}

} // namespace AllocationSoap
