#pragma once

// The result code of one generated client call, as the allocation service's
// clients know it. The runtime's own code is taken as it is except where the
// runtime reads a reply differently from what the callers rely on; there the
// reply is classified here:
//
//  - a SOAP 1.2 fault is judged by its code like a SOAP 1.1 fault: Receiver
//    and Server give SOAP_SVR_FAULT, Sender and Client SOAP_CLI_FAULT,
//    MustUnderstand SOAP_MUSTUNDERSTAND, VersionMismatch SOAP_VERSIONMISMATCH,
//    any other code SOAP_FAULT;
//  - a reply whose first element is no SOAP envelope (an HTML page, other
//    XML) gives SOAP_VERSIONMISMATCH;
//  - a reply that is not well-formed XML (a start tag that is no XML name, an
//    end tag that does not close the element it should, also inside an
//    element that is skipped) gives SOAP_SYNTAX_ERROR, and a reply with no
//    content at all SOAP_EOF;
//  - an element of no known type after the response element (or after a
//    fault) inside the body gives SOAP_TAG_MISMATCH, as the body then holds
//    more than the answer, and a fault there gives its code, in a SOAP 1.1
//    and a SOAP 1.2 envelope alike;
//  - a body that holds neither the response element nor a fault gives
//    SOAP_TAG_MISMATCH, an empty body SOAP_NO_TAG;
//  - an HTTP status other than 200, 400 and 500 stays the result;
//  - a compressed reply (a Content-Encoding other than identity) gives
//    SOAP_ZLIB_ERROR before any of it is read: the callers read no
//    compressed replies, and ask for none;
//  - a reply that announces more than MaxReplyLength bytes gives SOAP_LENGTH
//    before any of it is read (the runtime would otherwise reserve whatever a
//    Content-Length says for the body of an HTTP error), and one that goes on
//    past that length without announcing it (chunked) stops there.
// Callers compare results with the runtime's symbols, never with numbers.
//
// Thread: runs on the thread that makes the call; the context must not be used
// by another thread meanwhile. The checks are installed on the context only
// for the duration of RunCall.

#include "AllocationNamespaces.h"

#include <cstdint>
#include <utility>

struct soap;

namespace AllocationSoap {

// The User-Agent header every request carries.
constexpr const char* UserAgent = "gSOAP/2.7";

// The hooks of one call: the request goes without the Accept-Encoding header
// that the runtime adds (the callers ask for no compressed replies) and with
// the User-Agent above in place of the runtime's own, the reply
// is watched for the malformed XML that the runtime reads leniently, and the
// elements the readers skip are skipped here, with their end tags checked.
// Installed on the context when made, the previous hooks restored when
// destroyed. One at a time per thread.
class CallHooks final
{
public:
    explicit CallHooks(struct soap* soap);
    ~CallHooks();
    CallHooks(const CallHooks&) = delete;
    CallHooks& operator=(const CallHooks&) = delete;

    // The result of the finished call, classified as above. Closes the
    // connection if the runtime left it open.
    int Classify(int result);

    // Hooks of the runtime (public for the C callbacks only).
    int OnHeader(const char* key, const char* value);
    int OnReplyHeader(const char* key, const char* value);
    int OnElementBegin(const char* tag);
    int OnElementEnd(const char* tag, const char* expected);
    int OnIgnore(const char* tag);

private:
    struct soap* m_soap;
    int (*m_previousBegin)(struct soap*, const char*);
    int (*m_previousEnd)(struct soap*, const char*, const char*);
    int (*m_previousHeader)(struct soap*, const char*, const char*);
    int (*m_previousReplyHeader)(struct soap*, const char*, const char*);
    int (*m_previousIgnore)(struct soap*, const char*);
    CallHooks* m_previousCheck;
    bool m_malformed = false;
    bool m_compressed = false;      // a reply refused for its content coding
    uint64_t m_announcedLength = 0; // of a reply refused for its length
};

// Sets the modes of every call (PrepareCall), runs call() (a generated
// soap_call___... on the same context) with CallHooks installed and returns the
// classified result.
template <typename Call>
int RunCall(struct soap* soap, Call&& call)
{
    PrepareCall(soap);
    CallHooks check(soap);
    return check.Classify(std::forward<Call>(call)());
}

} // namespace AllocationSoap
