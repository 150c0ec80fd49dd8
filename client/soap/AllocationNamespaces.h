#pragma once

// The namespace table of both services and the settings every call shares.
// The URIs are the ones AllocationMessages.gsoap.h chose; the table itself
// (the global `namespaces` the runtime reads) is the generated one, so the
// URIs live in one place.
//
// Stateless; safe on any thread.

#include <cstdint>
#include <string>

struct soap;

namespace AllocationSoap {

// The namespace URI bound to "wsdovra", the allocation service.
const char* AllocationServiceNamespace();
// The namespace URI bound to "tarnixapi", the management API.
const char* ManagementApiNamespace();

// The SOAPAction of an operation: its service's namespace URI, "/" and the
// operation name ("RequestRedirectL3", "DoCommandLogoff", ...).
std::string AllocationServiceAction(const std::string& operation);
std::string ManagementApiAction(const std::string& operation);

// The mode and output mode of every call: the request asks to keep the
// connection, and a message is written as a graph (an object reached twice is
// written once, with an id, and referred to by href elsewhere).
int CallMode();

// The longest reply a call reads, headers included: far above any answer of
// the services, far below what a workstation client should hold for one.
constexpr uint64_t MaxReplyLength = 16u << 20;

// Sets the context's mode and output mode to CallMode() and bounds the reply
// to MaxReplyLength; the input mode is left as it is. The caller owns the
// context and runs no other call on it meanwhile.
void PrepareCall(struct soap* soap);

} // namespace AllocationSoap
