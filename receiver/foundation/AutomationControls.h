#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace Receiver {

class IReceiverApplication;

// The application's one hook into the automation interface: registers the
// application with it, gives the text of its proxy for the endpoint file, and
// holds start-up until the controlling program has called Start.
// Exactly one hook is installed at a time: the do-nothing NullAutomationControls
// from static initialisation, the Ice hook of receiver/automation in embedded mode.
// The installed hook is owned here. Main thread: setInstance, enableReceiverApp,
// getEndpoint, wait; an Ice thread: start; the shutdown thread: disableReceiverApp,
// destroy; the interrupt handler's thread: interruptWait.
class AutomationControls
{
public:
    virtual ~AutomationControls();

    // The controlling program has called Start: sets m_isAppConnected, releases wait().
    virtual void start() = 0;
    // Returns once start() has been called (also before wait() began), or once
    // cancelWait() has been called. Returns at once when not embedded.
    virtual void wait() = 0;
    virtual void enableReceiverApp(IReceiverApplication* app) = 0;
    virtual void disableReceiverApp() = 0;
    // The stringified proxy of the automation servant; empty when not embedded.
    virtual std::string getEndpoint() const = 0;
    // Releases a wait() in progress without a Start (the process is being ended);
    // m_isAppConnected stays as it is. Does nothing by default.
    virtual void cancelWait() {}

    // The installed hook; null after destroy(). The pointer is valid until the
    // next setInstance() or destroy().
    static AutomationControls* getInstance();
    // destroy(), then installs hook, which is owned here from now on.
    static void setInstance(AutomationControls* hook);
    // Deletes the installed hook, installs none and clears m_isAppConnected.
    static void destroy();
    // cancelWait() on the installed hook, if any, under the lock that destroy() takes.
    static void interruptWait();

    // The controlling program has called Start (read by the automation servants).
    static std::atomic<bool> m_isAppConnected;

private:
    static AutomationControls* m_instance;
    static std::mutex m_instanceMutex;
};

// The hook of every run that is not embedded: nothing to register, nothing to wait for.
class NullAutomationControls final : public AutomationControls
{
public:
    void start() override;
    void wait() override {}
    void enableReceiverApp(IReceiverApplication*) override {}
    void disableReceiverApp() override {}
    std::string getEndpoint() const override { return std::string(); }
};

} // namespace Receiver
