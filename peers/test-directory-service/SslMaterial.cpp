/*
 * Makes keys, certificates and Diffie-Hellman parameters by running the openssl program, one child
 * process after another, and copies a selection of them under the names a receiver expects. The
 * constructor does all the making: authorities first, then the certificates signed with the first
 * authority's key, then the parameters. Each step is skipped when its results can already be read,
 * which is what makes a folder reusable. A failing child or an unwritable extension file surfaces
 * as std::runtime_error and leaves the files made so far in place.
 */
#include "SslMaterial.h"

#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare environ; the child gets this process's environment
// through it.
extern char** environ;

namespace TestPeer {

namespace {

bool exists(const std::string& path)
{
    // Tests for readability, so a file this process may not read counts as missing.
    return access(path.c_str(), R_OK) == 0;
}

// Runs openssl with args, its output thrown away; throws unless it ends with 0.
void openssl(std::vector<std::string> args)
{
    // By convention argv[0] is the program name. The subcommand moves to args[1], which the error
    // messages below use.
    args.insert(args.begin(), "openssl");
    // Holds pointers into the strings of args, so args must not change from here until the child
    // is spawned.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as standard input a prompt reads end of file instead of waiting for the
    // terminal or taking the caller's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Searches PATH for the program and returns the error number itself rather than setting errno.
    const int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot run openssl");
    int status = 0;
    // A signal handled by this process can interrupt the wait; it is then repeated, so the child
    // is still reaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("lost openssl " + args[1]);
    }
    // A child killed by a signal has no exit status to read, so WIFEXITED is checked first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("openssl " + args[1] + " failed");
}

// A P-256 key: quick to make, and accepted by every TLS version IceSSL offers.
const std::vector<std::string> newKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

SslMaterial::SslMaterial(const std::string& folder) : m_folder(folder)
{
    // Must come before the signed certificates, which need ca.pem and ca_key.pem.
    makeAuthority(caFile(), file("ca_key.pem"), "Test Directory CA");
    makeAuthority(otherCaFile(), file("other_ca_key.pem"), "Other CA");
    makeSignedCertificate(serverCertFile(), serverKeyFile(), newKey, "/CN=localhost",
                          "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    // The receiver's installed client key is the 1024-bit RSA key its name says.
    makeSignedCertificate(clientCertFile(), clientKeyFile(), {"-newkey", "rsa:1024", "-nodes"}, "/CN=Test Receiver",
                          "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n");
    // With -dsaparam openssl skips the search for a safe prime, which can take minutes at 2048
    // bits.
    if (!exists(dhFile()))
        openssl({"dhparam", "-dsaparam", "-out", dhFile(), "2048"});
    if (!exists(clientDhFile()))
        openssl({"dhparam", "-dsaparam", "-out", clientDhFile(), "1024"});
}

void SslMaterial::installReceiverFiles(const std::string& certsFolder) const
{
    // The result is not checked: an existing folder is fine, and one that could not be made shows
    // up below when the output file fails to open.
    mkdir(certsFolder.c_str(), 0700);
    const std::pair<std::string, const char*> installed[] = {{caFile(), "cacert.pem"},
                                                             {clientCertFile(), "c_rsa1024_pub.pem"},
                                                             {clientKeyFile(), "c_rsa1024_priv.pem"},
                                                             {clientDhFile(), "c_dh1024.pem"}};
    for (const auto& entry : installed) {
        std::ifstream in(entry.first, std::ios::binary);
        std::ofstream out(certsFolder + "/" + entry.second, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        // Inserting from a stream buffer sets failbit when no character is copied, so an empty
        // source file throws here as well as a missing one.
        if (!in || !out)
            throw std::runtime_error("cannot install " + entry.first + " in " + certsFolder);
    }
}

void SslMaterial::makeAuthority(const std::string& cert, const std::string& key, const std::string& name) const
{
    // Certificate and key belong together, so if either is missing both are made anew.
    if (exists(cert) && exists(key))
        return;
    openssl(concat(concat({"req", "-x509"}, newKey),
                   {"-keyout", key, "-out", cert, "-days", "30", "-subj", "/CN=" + name}));
}

void SslMaterial::makeSignedCertificate(const std::string& cert, const std::string& key,
                                        const std::vector<std::string>& keyOptions, const std::string& subject,
                                        const std::string& extensions) const
{
    if (exists(cert) && exists(key))
        return;
    const std::string request = cert + ".csr";
    const std::string extensionFile = cert + ".cnf";
    {
        // The inner block closes the stream, so the text is on disk before openssl reads the file.
        std::ofstream out(extensionFile);
        out << extensions;
        if (!out)
            throw std::runtime_error("cannot write " + extensionFile);
    }
    // Two steps: the first makes the key and a signing request, the second has the authority sign
    // it. The extensions are given in the second step, since they are what the signer puts into
    // the certificate.
    openssl(concat(concat({"req"}, keyOptions), {"-keyout", key, "-out", request, "-subj", subject}));
    openssl({"x509", "-req", "-in", request, "-CA", caFile(), "-CAkey", file("ca_key.pem"), "-CAcreateserial",
             "-out", cert, "-days", "30", "-extfile", extensionFile});
}

} // namespace TestPeer
