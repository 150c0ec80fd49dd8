#pragma once

#include "AllocationH.h"
#include "TestAllocationService.h"

#include <memory>
#include <sstream>
#include <string>

namespace SoapTest {

// A SOAP context of its own for one test, freed with everything it read.
class Context
{
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    struct soap* get() const { return m_soap; }
    operator struct soap*() const { return m_soap; }
    struct soap* operator->() const { return m_soap; }

private:
    struct soap* m_soap;
};

// A test allocation service on loopback running the given script text.
std::unique_ptr<TestPeer::TestAllocationService> StartService(const std::string& script,
                                                              const std::string& certificateFile = std::string());

// The allocation-service endpoint of a service, and its management endpoint.
std::string AllocationUrl(const TestPeer::TestAllocationService& service);
std::string ManagementUrl(const TestPeer::TestAllocationService& service);

// Namespace declarations of every prefix of the table, for hand-written XML.
std::string NamespaceDeclarations();

// Reads one element from a text with a context's generated reader: the text is
// given the namespace declarations on its first start tag. Returns the
// object, or null with the context's error set.
template <typename T>
T* ReadElement(struct soap* soap, const std::string& xml, const char* tag,
               T* (*get)(struct soap*, T*, const char*, const char*))
{
    const size_t close = xml.find_first_of(" />", 1);
    std::istringstream in(xml.substr(0, close) + " " + NamespaceDeclarations() + xml.substr(close));
    soap->is = &in;
    T* result = nullptr;
    if (soap_begin_recv(soap) == SOAP_OK)
        result = get(soap, nullptr, tag, nullptr);
    if (result && soap_end_recv(soap) != SOAP_OK)
        result = nullptr;
    soap->is = nullptr;
    return result;
}

// Writes one object as an element with the call's modes and returns the XML.
template <typename T>
std::string WriteElement(struct soap* soap, const T& object, const char* tag)
{
    std::ostringstream out;
    soap->os = &out;
    soap_set_omode(soap, SOAP_XML_GRAPH);
    soap_begin(soap);
    object.soap_serialize(soap);
    if (soap_begin_send(soap) == SOAP_OK)
        object.soap_put(soap, tag, "");
    soap_end_send(soap);
    soap->os = nullptr;
    return out.str();
}

} // namespace SoapTest
