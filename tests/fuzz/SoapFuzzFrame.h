#pragma once

// The frame of the fuzzers that read allocation-service replies: one SOAP
// context for the whole run with the calls' modes, the reply taken from the
// input after its first byte (which the fuzzer uses to pick what to read),
// and everything read freed after each input. Include in one file per fuzzer.

#include "AllocationH.h"
#include "AllocationNamespaces.h"

#include <cstdint>
#include <sstream>
#include <string>

// When a reply repeats an id, the SOAP runtime copies the id buffer onto itself
// (source and target the same bytes): in soap_id_enter, and in soap_id_nullify
// when soap_id_forward meets the repeated id inside an element it skips. The
// copy changes nothing, but the sanitizer's overlap check stops there; those
// copies inside the runtime are excused, nothing else. A suppression names one
// function anywhere on the stack, not a caller and callee together, so the
// second names soap_id_nullify itself, exactly: its one intercepted call is that
// copy into the id buffer (soap_id_forward would also excuse the element copies
// it calls back into).
extern "C" const char* __asan_default_suppressions()
{
    return "interceptor_via_fun:soap_id_enter\n"
           "interceptor_via_fun:^soap_id_nullify$\n";
}

// read(soap, first byte, reply text) reads from soap, whose input is the reply.
template <typename Read>
int FuzzSoapReply(const uint8_t* data, size_t size, Read&& read)
{
    if (size == 0)
        return 0;
    static struct soap* soap = [] {
        struct soap* s = soap_new();
        AllocationSoap::PrepareCall(s);
        return s;
    }();
    const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::istringstream in(reply);
    soap->is = &in;
    read(soap, data[0], reply);
    soap->is = nullptr;
    soap_destroy(soap);
    soap_end(soap);
    return 0;
}
