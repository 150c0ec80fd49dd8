#pragma once

#include "AutomationControls.h"

#include <IceTralvicTypeInfo.h>

#include <Ice/Communicator.h>
#include <Ice/ObjectAdapter.h>
#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>

namespace Receiver {

// The automation hook of embedded mode: a communicator of its own with one SSL
// adapter on 127.0.0.1 (system-chosen port), the application servant registered
// under a fresh UUID identity, its proxy for the endpoint file, and the Start
// rendezvous. Created by the option scan, owned by AutomationControls.
// Threads: main thread constructs, enables, reads the endpoint and waits; an
// automation dispatch thread calls start(); the shutdown thread disables and
// destroys. The destructor must not run on an automation dispatch thread, nor on
// the GUI thread while servants that hand work to it may still exist (the
// application removes the hook from a thread of its own while the GUI thread
// goes on handling events).
class IceAutomationControls final : public AutomationControls
{
public:
    // Throws (after an ERROR line) when the communicator or adapter cannot be made.
    IceAutomationControls();
    ~IceAutomationControls() override;

    void start() override;
    // Returns once start() has been called, before or during the wait, or on cancelWait().
    void wait() override;
    void enableReceiverApp(IReceiverApplication* app) override;
    void disableReceiverApp() override;
    std::string getEndpoint() const override;
    void cancelWait() override;

private:
    Ice::ObjectAdapterPtr m_adapter;
    Ice::CommunicatorPtr m_communicator;
    IceUtil::Monitor<IceUtil::Mutex> m_monitor;
    ZyrTralvic::IIceAppPrx m_appProxy;
    bool m_isStarted = false;   // guarded by m_monitor
    bool m_isCancelled = false; // guarded by m_monitor
};

} // namespace Receiver
