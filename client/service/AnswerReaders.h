#pragma once

// Turning the parts of an allocation-service answer into the client's
// records. Plain functions over documents the generated readers filled:
// every optional part may be missing and every list may hold nil entries,
// and nothing here reads past what the document holds. No network, no lock;
// ReadAssignment writes the dynamic-policy lines to the debug log.

#include "CxAssignment.h"
#include "CxRedirectResult.h"

#include <vector>

class wsdovra__RoleEntry;
class wsdovra__ProtocolsListObject;
class wsdovra__ExtendedRedirectInformation;

// Name and Description trimmed (empty when missing); IsPublic 0 when the
// trimmed Public text is exactly "0" or "False", else 1.
CxRoleEntry ReadRoleEntry(const wsdovra__RoleEntry& role);

// One entry per protocol of the list, in order (nil entries skipped); the
// version is not taken. A missing list gives none.
std::vector<ostrel_dovra_clientlib::CxProtocolEntry> ReadProtocolList(const wsdovra__ProtocolsListObject* list);

// Whether an assignment of a generation-3 answer can be connected: no error
// code, and both its name and its address given.
bool IsUsableAssignment(const wsdovra__ExtendedRedirectInformation& item);

// The record of one assignment: a usable one in state Disconnected with its
// geometry, policy (converted for generation 3), dynamic policy, protocols,
// role and USB defaults; a failed one in state Unavailable with only its
// names, error code and fault flag.
ostrel_dovra_clientlib::CxAssignment
ReadAssignment(const wsdovra__ExtendedRedirectInformation& item);
