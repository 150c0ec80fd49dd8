#pragma once

#include <string>

namespace TestPeer {

// The SSL files a loopback directory service and its clients need, made with the
// openssl program in a folder of the caller's (never shipped, never committed):
// a test certificate authority, a server certificate it signed for "localhost"
// and 127.0.0.1 with its key, a second authority that signed nothing of ours, and
// Diffie-Hellman parameters for anonymous Diffie-Hellman. Files already there are
// kept, so a folder can be made once and reused.
// Construct on any thread; the folder must exist and stay while the files are used.
class SslMaterial final
{
public:
    // Makes the missing files; throws std::runtime_error when openssl fails or is absent.
    explicit SslMaterial(const std::string& folder);

    std::string caFile() const { return m_folder + "/ca.pem"; }
    std::string otherCaFile() const { return m_folder + "/other_ca.pem"; }
    std::string serverCertFile() const { return m_folder + "/server.pem"; }
    std::string serverKeyFile() const { return m_folder + "/server_key.pem"; }
    std::string dhFile() const { return m_folder + "/dh2048.pem"; }

private:
    std::string file(const char* name) const { return m_folder + "/" + name; }
    void makeAuthority(const std::string& cert, const std::string& key, const std::string& name) const;
    void makeServerCertificate() const;

    std::string m_folder;
};

} // namespace TestPeer
