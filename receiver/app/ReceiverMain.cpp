#include "ReceiverMain.h"

#include "AutomationControls.h"
#include "BufferReuse.h"
#include "CommandLine.h"
#include "CustomEventInvoker.h"
#include "EsDirectory.h"
#include "Globals.h"
#include "IceMessageLogger.h"
#include "IceProperties.h"
#include "ReceiverApplication.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "VRXIceStats.h"

#include <Ice/Initialize.h>

#include <csignal>
#include <cstddef>
#include <cstdio>

#include <pthread.h>

namespace {

// Heap made ready on the main thread before the start: what the settings, Qt,
// the control panel and a session's windows take up to the first frame (some
// 3 MB), each fresh page of which would otherwise cost a page fault there.
constexpr std::size_t kStartHeap = 4u * 1024u * 1024u;

// Interrupt, hang-up and terminate are blocked in every thread from the start, so
// that they reach only the interrupt handler's own thread (which waits for them),
// also in the communicator's threads, which are made before the handler.
void blockTerminationSignals()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGHUP);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

} // namespace

namespace Receiver {

int receiverMain(int argc, char** argv)
{
    ZyrUtilities::keepFreedLargeBuffers();
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    blockTerminationSignals();
    try {
        Receiver::initGlobals(argc, argv);
        const Receiver::CommandLineResult scan = Receiver::processCommandlineOptions(argc, argv);
        if (scan != Receiver::CommandLineResult::Run) {
            // An automation hook installed before the ending option goes with its communicator.
            Receiver::AutomationControls::destroy();
            return scan == Receiver::CommandLineResult::ExitSuccess ? 0 : 1;
        }
        ZyrUtilities::prefaultHeap(kStartHeap);
        Receiver::EsDirectory::installAsEnterpriseSettings();
        Receiver::UserProperties* table = ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
        table->load(Receiver::Globals::propertiesConfigFile);
        table->parsePropertiesInArgs(argc, argv);

        Ice::InitializationData data;
        data.properties = Ice::createProperties(argc, argv, Receiver::initIceProperties());
        data.observer = new Utilities::VRXIceStats;
        data.logger = new ZyrUtilities::IceMessageLogger;

        Receiver::ReceiverApplication application;
        return application.main(argc, argv, data);
    } catch (...) {
        std::fputs("main: Unhandled Exception.\n", stderr);
        return 1;
    }
}

} // namespace Receiver
