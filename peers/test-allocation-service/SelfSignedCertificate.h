#pragma once

#include <string>

namespace TestPeer {

// A self-signed certificate for "localhost" and 127.0.0.1, made by the openssl
// program in a temporary directory of its own that goes away with the object.
// Nothing of it is kept in the source tree.
class SelfSignedCertificate final
{
public:
    // Throws std::runtime_error when openssl cannot make it.
    SelfSignedCertificate();
    ~SelfSignedCertificate();
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    // Key and certificate in one PEM file, for the service.
    const std::string& ServerPem() const { return m_serverPem; }
    // The certificate alone, for a client that trusts it.
    const std::string& CertificatePem() const { return m_certificatePem; }

private:
    void RemoveFiles();

    std::string m_directory;
    std::string m_serverPem;
    std::string m_certificatePem;
};

} // namespace TestPeer
