// The receiver program: the process entry. Everything here runs once, on the
// initial thread, which later runs the Qt event loop.

#include "AutomationControls.h"
#include "CommandLine.h"
#include "CustomEventInvoker.h"
#include "Globals.h"
#include "IceMessageLogger.h"
#include "IceProperties.h"
#include "ReceiverApplication.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "VRXIceStats.h"

#include <Ice/Initialize.h>

#include <csignal>
#include <cstdio>

#include <pthread.h>

namespace {

// Interrupt, hang-up and terminate are blocked in every thread from the start, so
// that they reach only the interrupt handler's own thread, which waits for them.
// The communicator's threads are made before the handler: one of them that did
// not block these signals would take one with its default action, and the
// process would end at once, with no end of the event loop and nothing saved.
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

int main(int argc, char** argv)
{
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    blockTerminationSignals();
    try {
        Receiver::initGlobals(argc, argv);
        Receiver::processCommandlineOptions(argc, argv);
        Receiver::UserProperties* table =
            ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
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
        // An automation hook made by the option scan goes before the process
        // ends: its communicator would outlive the global destruction.
        Receiver::AutomationControls::destroy();
        return 1;
    }
}
