// test-allocation-service: the loopback allocation service as a program.
//
//   test-allocation-service [--script FILE] [--host HOST] [--port N]
//                           [--https | --certificate PEM] [--quiet]
//
// Prints the service's base URL on the first line, then one line per request
// (unless --quiet), and runs until SIGINT or SIGTERM. --https makes a
// self-signed certificate with openssl for the run; --certificate uses a PEM
// file holding key and certificate.

#include "AllocationScript.h"
#include "SelfSignedCertificate.h"
#include "TestAllocationService.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: test-allocation-service [--script FILE] [--host HOST] [--port N]"
                 " [--https | --certificate PEM] [--quiet]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace TestPeer;
    std::string scriptPath;
    AllocationServiceOptions options;
    bool https = false;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--script" && hasValue)
            scriptPath = argv[++i];
        else if (a == "--host" && hasValue)
            options.host = argv[++i];
        else if (a == "--port" && hasValue)
            options.port = std::atoi(argv[++i]);
        else if (a == "--certificate" && hasValue)
            options.certificateFile = argv[++i];
        else if (a == "--https")
            https = true;
        else if (a == "--quiet")
            quiet = true;
        else
            return usage();
    }

    // The signals are taken by sigwait below, on this thread only.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        std::shared_ptr<const AllocationScript> script =
            scriptPath.empty() ? AllocationScript::Parse("") : AllocationScript::Load(scriptPath);
        std::unique_ptr<SelfSignedCertificate> certificate;
        if (https && options.certificateFile.empty()) {
            certificate = std::make_unique<SelfSignedCertificate>();
            options.certificateFile = certificate->ServerPem();
        }
        TestAllocationService service(script, options);
        if (!quiet)
            service.SetEcho(&std::cout);
        std::cout << service.Url() << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        service.SetEcho(nullptr);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
