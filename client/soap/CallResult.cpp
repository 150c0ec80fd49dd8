#include "CallResult.h"

#include "AllocationH.h"

#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

namespace AllocationSoap {

namespace {

thread_local CallHooks* activeHooks = nullptr;

int headerHook(struct soap*, const char* key, const char* value)
{
    return activeHooks ? activeHooks->OnHeader(key, value) : SOAP_OK;
}

int replyHeaderHook(struct soap*, const char* key, const char* value)
{
    return activeHooks ? activeHooks->OnReplyHeader(key, value) : SOAP_OK;
}

int beginHook(struct soap*, const char* tag)
{
    return activeHooks ? activeHooks->OnElementBegin(tag) : SOAP_OK;
}

int endHook(struct soap*, const char* tag, const char* expected)
{
    return activeHooks ? activeHooks->OnElementEnd(tag, expected) : SOAP_OK;
}

int ignoreHook(struct soap*, const char* tag)
{
    return activeHooks ? activeHooks->OnIgnore(tag) : SOAP_OK;
}

bool isNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isXmlName(const char* tag)
{
    if (!tag || !isNameStart(static_cast<unsigned char>(*tag)))
        return false;
    for (const char* p = tag + 1; *p; ++p) {
        if (!isNameChar(static_cast<unsigned char>(*p)))
            return false;
    }
    return true;
}

// Whether an end tag closes the element expected: by namespace and local name,
// or by local name alone for an unqualified name.
bool endTagFits(struct soap* soap, const char* tag, const char* expected)
{
    if (!std::strchr(expected, ':')) {
        const char* colon = std::strchr(tag, ':');
        return !std::strcmp(colon ? colon + 1 : tag, expected);
    }
    return !soap_match_tag(soap, tag, expected);
}

// The code of the fault the context read, with the prefix of our namespace
// table: the SOAP 1.2 code value, else the SOAP 1.1 fault code; null when the
// context holds no code.
const char* receivedFaultCode(struct soap* soap)
{
    const SOAP_ENV__Fault* fault = soap->fault;
    if (!fault)
        return nullptr;
    if (fault->SOAP_ENV__Code && fault->SOAP_ENV__Code->SOAP_ENV__Value && *fault->SOAP_ENV__Code->SOAP_ENV__Value)
        return fault->SOAP_ENV__Code->SOAP_ENV__Value;
    if (fault->faultcode && *fault->faultcode)
        return fault->faultcode;
    return nullptr;
}

int resultOfFaultCode(const char* code)
{
    struct Entry
    {
        const char* code;
        int result;
    };
    static const Entry table[] = {
        {"SOAP-ENV:Server", SOAP_SVR_FAULT},
        {"SOAP-ENV:Receiver", SOAP_SVR_FAULT},
        {"SOAP-ENV:Client", SOAP_CLI_FAULT},
        {"SOAP-ENV:Sender", SOAP_CLI_FAULT},
        {"SOAP-ENV:MustUnderstand", SOAP_MUSTUNDERSTAND},
        {"SOAP-ENV:VersionMismatch", SOAP_VERSIONMISMATCH},
    };
    for (const Entry& e : table) {
        if (!std::strcmp(code, e.code))
            return e.result;
    }
    return SOAP_FAULT;
}

bool isFaultResult(int result)
{
    return result == SOAP_CLI_FAULT || result == SOAP_SVR_FAULT || result == SOAP_MUSTUNDERSTAND
        || result == SOAP_FAULT || result == SOAP_VERSIONMISMATCH;
}

// A status whose reply the callers read as SOAP.
bool isSoapStatus(int status)
{
    return status == 200 || status == 400 || status == 500;
}

// Whether a Content-Encoding value leaves the body as it is.
bool isIdentityCoding(const char* value)
{
    std::string coding = value ? value : "";
    const size_t first = coding.find_first_not_of(" \t");
    const size_t last = coding.find_last_not_of(" \t");
    coding = first == std::string::npos ? std::string() : coding.substr(first, last - first + 1);
    return coding.empty() || !strcasecmp(coding.c_str(), "identity");
}

// The runtime's text of a validation failure ends "in element 'NAME'"; the
// callers' logs and messages have it as "in element <NAME>".
void nameElementInAngleBrackets(struct soap* soap)
{
    const char** text = soap_faultstring(soap);
    if (!text || !*text)
        return;
    std::string fault = *text;
    const std::string marker = " in element '";
    const size_t at = fault.rfind(marker);
    if (at == std::string::npos || fault.back() != '\'')
        return;
    fault = fault.substr(0, at) + " in element <" + fault.substr(at + marker.size(), fault.size() - at - marker.size() - 1)
            + ">";
    *text = soap_strdup(soap, fault.c_str());
}

} // namespace

CallHooks::CallHooks(struct soap* soap)
    : m_soap(soap)
    , m_previousBegin(soap->feltbegin)
    , m_previousEnd(soap->feltendin)
    , m_previousHeader(soap->fposthdr)
    , m_previousReplyHeader(soap->fparsehdr)
    , m_previousIgnore(soap->fignore)
    , m_previousCheck(activeHooks)
{
    soap->fposthdr = headerHook;
    soap->fparsehdr = replyHeaderHook;
    soap->feltbegin = beginHook;
    soap->feltendin = endHook;
    soap->fignore = ignoreHook;
    activeHooks = this;
}

CallHooks::~CallHooks()
{
    m_soap->fignore = m_previousIgnore;
    m_soap->feltbegin = m_previousBegin;
    m_soap->feltendin = m_previousEnd;
    m_soap->fposthdr = m_previousHeader;
    m_soap->fparsehdr = m_previousReplyHeader;
    activeHooks = m_previousCheck;
}

int CallHooks::OnHeader(const char* key, const char* value)
{
    if ((key && !strcasecmp(key, "Accept-Encoding")) || !m_previousHeader)
        return SOAP_OK;
    if (key && !strcasecmp(key, "User-Agent"))
        return m_previousHeader(m_soap, key, UserAgent);
    return m_previousHeader(m_soap, key, value);
}

int CallHooks::OnReplyHeader(const char* key, const char* value)
{
    if (key && !strcasecmp(key, "Content-Encoding") && !isIdentityCoding(value)) {
        // Refused before the runtime would set up its decoder.
        m_compressed = true;
        m_soap->length = 0;
        m_soap->keep_alive = 0;
        return SOAP_ZLIB_ERROR;
    }
    const int result = m_previousReplyHeader ? m_previousReplyHeader(m_soap, key, value) : SOAP_OK;
    // Whichever spelling of the header the runtime took for the length.
    if (result != SOAP_OK || m_soap->length <= MaxReplyLength)
        return result;
    // The runtime still reads the body of a reply whose header it refuses, as
    // the text of the error: it is told there is none.
    m_announcedLength = m_soap->length;
    m_soap->length = 0;
    m_soap->keep_alive = 0;
    return SOAP_LENGTH;
}

int CallHooks::OnElementBegin(const char* tag)
{
    if (!isXmlName(tag)) {
        m_malformed = true;
        return SOAP_SYNTAX_ERROR;
    }
    return SOAP_OK;
}

int CallHooks::OnElementEnd(const char* tag, const char* expected)
{
    if (expected && *expected && !endTagFits(m_soap, tag, expected)) {
        m_malformed = true;
        return SOAP_SYNTAX_ERROR;
    }
    return SOAP_OK;
}

int CallHooks::OnIgnore(const char* tag)
{
    struct soap* soap = m_soap;
    // With this hook set the runtime leaves the must-understand test to it.
    if (soap->mustUnderstand && !soap->other)
        return SOAP_MUSTUNDERSTAND;
    // Directly inside the body, after the response element (or a fault): the
    // trailing pass takes only elements of a known type. The element stays
    // the next one, for the fault reception to look at.
    if (soap->part == SOAP_IN_BODY && soap->level == 2) {
        soap->peeked = 1;
        return SOAP_TAG_MISMATCH;
    }
    if (!soap->body)
        return SOAP_OK;
    // The element's content, child by child, each end tag compared with its
    // start tag; the runtime then has nothing left to skip.
    std::vector<std::string> open{tag};
    ++soap->level;
    while (!open.empty()) {
        if (!soap_peek_element(soap)) {
            soap->peeked = 0;
            if (soap->body) {
                open.emplace_back(soap->tag);
                if (++soap->level > soap->maxlevel)
                    return SOAP_LEVEL;
            }
            continue;
        }
        if (soap->error != SOAP_NO_TAG)
            return soap->error;
        soap->error = SOAP_OK;
        if (soap_element_end_in(soap, nullptr))
            return soap->error;
        if (open.back() != soap->tag) {
            m_malformed = true;
            return SOAP_SYNTAX_ERROR;
        }
        open.pop_back();
    }
    soap->body = 0;
    return SOAP_OK;
}

int CallHooks::Classify(int result)
{
    struct soap* soap = m_soap;
    const int received = result;
    if (m_announcedLength > MaxReplyLength) {
        const std::string detail = "the reply announces " + std::to_string(m_announcedLength)
                                   + " bytes, more than the " + std::to_string(MaxReplyLength) + " a call reads";
        result = soap_set_receiver_error(soap, "Reply too long", detail.c_str(), SOAP_LENGTH);
    } else if (m_compressed)
        result = soap_set_receiver_error(soap, "Compressed reply", "the reply is compressed, which the client does not read",
                                         SOAP_ZLIB_ERROR);
    else if (m_malformed)
        result = SOAP_SYNTAX_ERROR;
    else if (isFaultResult(result) && receivedFaultCode(soap))
        result = resultOfFaultCode(receivedFaultCode(soap));
    else if (result == SOAP_TAG_MISMATCH && soap->version == 0)
        result = SOAP_VERSIONMISMATCH;
    else if (result == soap->status && isSoapStatus(result)) {
        // Read as SOAP, the reply held no response and no fault.
        if (soap->version != 0)
            result = SOAP_TAG_MISMATCH;
        else
            result = *soap->tag ? SOAP_VERSIONMISMATCH : SOAP_EOF;
    } else if (result == SOAP_OK && soap->level >= 2)
        result = SOAP_NO_TAG;
    if (result != received && !isFaultResult(received) && result != SOAP_LENGTH && result != SOAP_ZLIB_ERROR) {
        // The fault text then describes the local failure, as for any other.
        soap->error = result;
        *soap_faultcode(soap) = nullptr;
        *soap_faultstring(soap) = nullptr;
        soap_set_fault(soap);
    }
    if (result == SOAP_TAG_MISMATCH && !isFaultResult(received))
        nameElementInAngleBrackets(soap);
    if (soap->socket != SOAP_INVALID_SOCKET)
        soap_closesock(soap);
    return result;
}

} // namespace AllocationSoap
