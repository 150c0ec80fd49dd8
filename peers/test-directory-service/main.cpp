// test-directory-service: the enterprise directory service that tests and
// scripts/run point the receiver at.

#include "PeerProgram.h"
#include "ServiceOptions.h"
#include "SslMaterial.h"
#include "TestDirectoryService.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Applies one command line of standard input; false for an unknown one.
bool applyCommand(const std::string& line, TestPeer::TestDirectoryService& service)
{
    // The whole line has to match, so a trailing space or carriage return makes a command unknown.
    // For "refuse-logins off" the member is set to false and the lambda still returns true: its
    // result says that the line was recognised, not which value was set.
    const auto flag = [&](const char* name, bool TestPeer::DirectoryScript::*member) {
        const std::string prefix = std::string(name) + " ";
        if (line == prefix + "on" || line == prefix + "off") {
            const bool on = line == prefix + "on";
            service.updateScript([&](TestPeer::DirectoryScript& script) { script.*member = on; });
            return true;
        }
        return false;
    };
    if (flag("refuse-logins", &TestPeer::DirectoryScript::refuseLogins) ||
        flag("fail-lookups", &TestPeer::DirectoryScript::failLookups))
        return true;
    if (line == "forget-sessions") {
        service.forgetSessions();
        return true;
    }
    return false;
}

// Reads commands until standard input ends; "quit" stops the program as SIGTERM
// does. Runs on a thread of its own, left behind at exit.
void readCommands(TestPeer::TestDirectoryService& service)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (line == "quit") {
            // Answered before the signal goes out, because main may end the process soon after it.
            std::cout << "ok: " << line << std::endl;
            // Directed at the process, where raise() would direct it at this thread alone; main is
            // the one that waits for it.
            kill(getpid(), SIGTERM);
            return;
        }
        std::cout << (applyCommand(line, service) ? "ok: " : "error: ") << line << std::endl;
    }
}

} // namespace

int main(int argc, char** argv)
{
    TestPeer::ServiceOptions options;
    const int status = TestPeer::parseProgramOptions("test-directory-service", argc, argv, options);
    // A negative status means carry on; zero or more is the exit status of a run that ends here.
    if (status >= 0)
        return status;
    // Comes before the service or the command reader can start a thread, since new threads inherit
    // the signal mask of their creator.
    const sigset_t signals = TestPeer::blockTerminationSignals();

    TestPeer::DirectoryServiceOptions serviceOptions;
    serviceOptions.port = options.port;
    std::unique_ptr<TestPeer::TestDirectoryService> service;
    try {
        // The result is ignored, as the directory may exist from an earlier run. Only the last
        // path component is made, open to its owner alone.
        mkdir(options.material.c_str(), 0700);
        const TestPeer::SslMaterial material(options.material);
        if (options.certificate) {
            serviceOptions.certFile = material.serverCertFile();
            serviceOptions.keyFile = material.serverKeyFile();
        } else {
            serviceOptions.dhFile = material.dhFile();
        }
        service.reset(new TestPeer::TestDirectoryService(serviceOptions, options.script()));
        // Set before start, so that the first call to arrive is echoed too.
        service->log().setEcho(&std::cout);
        service->start();
        // Printed after start, when a requested port of 0 has become a real one; endl flushes it
        // to a script reading a pipe.
        std::cout << "test-directory-service listening on " << service->endpoint() << " ("
                  << (options.certificate ? "certificate " + material.serverCertFile() + ", CA " + material.caFile()
                                          : std::string("anonymous DH"))
                  << ")" << std::endl;
    } catch (const std::exception& e) {
        // Still null when the failure came from the SSL material.
        if (service)
            service->log().setEcho(nullptr);
        std::cerr << "test-directory-service: " << e.what() << std::endl;
        return 1;
    }

    if (options.commands)
        std::thread(readCommands, std::ref(*service)).detach();

    const int received = TestPeer::waitForTerminationSignal(signals);
    std::cout << "test-directory-service stopping on signal " << received << std::endl;
    // Stopped before the echo is removed, so calls recorded until then still reach the output.
    service->stop();
    service->log().setEcho(nullptr);
    std::cout << "test-directory-service stopped" << std::endl;
    return 0;
}
