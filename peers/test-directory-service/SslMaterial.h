#pragma once

#include <string>
#include <vector>

namespace TestPeer {

// The SSL files a loopback directory service and its clients need, made with the
// openssl program in a folder of the caller's (never shipped, never committed):
// a test certificate authority, a server certificate it signed for "localhost"
// and 127.0.0.1 with its key, a client certificate it signed with its 1024-bit
// RSA key, a
// second authority that signed nothing of ours, and Diffie-Hellman parameters for
// anonymous Diffie-Hellman (2048 bits for the service, 1024 for the receiver's
// installation). Files already there are kept, so a folder can be made once and
// reused.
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
    std::string clientCertFile() const { return m_folder + "/client.pem"; }
    std::string clientKeyFile() const { return m_folder + "/client_key.pem"; }
    std::string clientDhFile() const { return m_folder + "/dh1024.pem"; }

    // Copies the files a receiver's installation holds into certsFolder (made when
    // missing) under their installed names: the authority as "cacert.pem", the
    // client certificate and key as "c_rsa1024_pub.pem" and "c_rsa1024_priv.pem",
    // the 1024-bit parameters as "c_dh1024.pem". Throws std::runtime_error when a
    // file cannot be written.
    void installReceiverFiles(const std::string& certsFolder) const;

private:
    std::string file(const char* name) const { return m_folder + "/" + name; }
    void makeAuthority(const std::string& cert, const std::string& key, const std::string& name) const;
    // A key made with keyOptions and a certificate the test authority signed for
    // it, with the extensions in extensions.
    void makeSignedCertificate(const std::string& cert, const std::string& key,
                               const std::vector<std::string>& keyOptions, const std::string& subject,
                               const std::string& extensions) const;

    std::string m_folder;
};

} // namespace TestPeer
