/*
 * Gives the wire tests a SOAP context with a bounded lifetime, a scripted service to talk to, its
 * two endpoint addresses, and the prefix declarations that ReadElement() puts into hand-written
 * XML.
 */
#include "SoapTestSupport.h"

namespace SoapTest {

Context::Context()
    : m_soap(soap_new())
{
}

Context::~Context()
{
    // Deserialized objects and data go first, because both calls need the context that soap_free()
    // releases.
    soap_destroy(m_soap);
    soap_end(m_soap);
    soap_free(m_soap);
}

std::unique_ptr<TestPeer::TestAllocationService> StartService(const std::string& script,
                                                              const std::string& certificateFile)
{
    TestPeer::AllocationServiceOptions options;
    options.certificateFile = certificateFile;
    return std::make_unique<TestPeer::TestAllocationService>(TestPeer::AllocationScript::Parse(script), options);
}

std::string AllocationUrl(const TestPeer::TestAllocationService& service)
{
    return service.Url() + "/client/query.asmx";
}

std::string ManagementUrl(const TestPeer::TestAllocationService& service)
{
    return service.Url() + "/api/api.asmx";
}

std::string NamespaceDeclarations()
{
    std::string declarations;
    // The table ends at a null id. Each declaration brings its own leading space.
    for (const Namespace* n = namespaces; n->id; ++n)
        declarations += std::string(" xmlns:") + n->id + "=\"" + n->ns + "\"";
    return declarations;
}

} // namespace SoapTest
