/*
 * Has the openssl program write a key and a certificate into a fresh temporary directory, then
 * joins the two into one PEM file. The constructor does all the work and either leaves three files
 * on disk or throws with them removed. The destructor deletes the files, so the paths handed out
 * are good only while the object lives.
 */
#include "SelfSignedCertificate.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TestPeer {

namespace {

// Runs a program with its arguments, without a shell; its output is dropped.
bool run(const std::vector<std::string>& arguments)
{
    // The pointers refer into the caller's strings, which outlive the call, and execvp needs the
    // closing null pointer. The list is built before fork so that the child has no containers left
    // to build.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the parent's exit handlers and buffered
        // output, and the non-zero 127 makes run() return false.
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    // A program ended by a signal counts as failed too, since it has no exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void append(const std::string& from, std::ofstream& to)
{
    std::ifstream in(from);
    to << in.rdbuf();
}

} // namespace

SelfSignedCertificate::SelfSignedCertificate()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/test-allocation-tls-XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
    // writable buffer.
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("SelfSignedCertificate: no temporary directory");
    m_directory = pattern;
    const std::string key = m_directory + "/key.pem";
    m_certificatePem = m_directory + "/certificate.pem";
    m_serverPem = m_directory + "/server.pem";
    const bool made = run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", key, "-out", m_certificatePem, "-days", "2", "-subj", "/CN=localhost", "-addext",
              "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    // A constructor that throws gets no destructor call, so the directory is removed by hand here.
    if (!made) {
        RemoveFiles();
        throw std::runtime_error("SelfSignedCertificate: openssl could not make a certificate");
    }
    std::ofstream server(m_serverPem);
    append(key, server);
    append(m_certificatePem, server);
}

SelfSignedCertificate::~SelfSignedCertificate()
{
    RemoveFiles();
}

// Results are ignored because some files may not exist after a failed run. The files go first, as
// rmdir removes only an empty directory.
void SelfSignedCertificate::RemoveFiles()
{
    for (const char* name : {"/key.pem", "/certificate.pem", "/server.pem"})
        unlink((m_directory + name).c_str());
    rmdir(m_directory.c_str());
}

} // namespace TestPeer
