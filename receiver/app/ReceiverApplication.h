#pragma once

#include "IReceiverApplication.h"

#include <Ice/Communicator.h>
#include <IceUtil/CtrlCHandler.h>
#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>
#include <IceUtil/Thread.h>

#include <atomic>
#include <memory>
#include <string>

namespace Receiver {

class UIDirector;

// The receiver's one application object: owns the main communicator, the
// interrupt handler, the Qt application (during run) and the UI director; runs the
// start-up after Ice, the Qt event loop on the main thread and the teardown, and
// the orderly four-step shutdown. Created by the process entry on the main thread
// and destroyed there after main() returns; it joins its shutdown thread first,
// so that thread never outlives it.
class ReceiverApplication final : public IReceiverApplication
{
    Q_OBJECT

public:
    ReceiverApplication();
    ~ReceiverApplication() override;

    int main(int& argc, char** argv, Ice::InitializationData& data) override;
    int run(int argc, char** argv) override;
    IUiDirector* getDirector() override;
    // Starts the shutdown thread once: it posts DisconnectAll, StopIce, StopHandlers
    // (then removes the automation hook) and StopQt in turn, each after the
    // previous one has been carried out. Any thread.
    void stop() override;

public slots:
    void exit() override;

protected:
    // Carries out the four shutdown events. GUI thread.
    void customEvent(QEvent* event) override;

private:
    // run() from the Qt application on: the second settings pass up to the teardown.
    int runWithQt();
    void setupSignalHandler();
    // Interrupt handler's thread: logs the signal and asks the event loop to end
    // (no orderly stop); a start-up still waiting for Start goes on to that end.
    static void shutdownOnInterruptCallback(int signal);
    void initLogging();
    void processPropertiesAgain(int& argc, char** argv);
    void saveProperties();
    void displaySplashScreen();
    void initRouter();
    void writeEndpoint(const std::string& filename);
    // Fetches the sender list; false (after the user message) when it failed.
    bool fetchHostNames(std::vector<std::string>& hostnames);
    // The shutdown thread waits no more (the event loop has ended) and is joined.
    void endShutdownThread();
    // After the event loop, before the director goes: ends the shutdown thread and
    // removes the automation hook (when the loop ended otherwise than by the
    // orderly stop, it is still there, and its servants hold the director's
    // sessions) on a thread of its own while this (GUI) thread carries out what
    // the automation servants still hand to it.
    void endAutomation();
    // Asks the Qt event loop to end, from any thread.
    static void quitEventLoop();

    // GUI thread's side of one shutdown step: carried out (the shutdown thread,
    // local to stop(), posted it and waits).
    void notifyStepDone();

    Ice::CommunicatorPtr m_communicator;
    std::unique_ptr<IceUtil::CtrlCHandler> m_ctrlCHandler;
    UIDirector* m_director = nullptr;
    IceUtil::Monitor<IceUtil::Mutex> m_shutdownMonitor;
    bool m_isShutdownStarted = false; // guarded by m_shutdownMonitor
    int m_stepsPosted = 0;            // guarded by m_shutdownMonitor
    int m_stepsDone = 0;              // guarded by m_shutdownMonitor
    bool m_isShutdownAbandoned = false; // guarded by m_shutdownMonitor
    IceUtil::ThreadPtr m_destroyer;     // guarded by m_shutdownMonitor
    IceUtil::ThreadControl m_destroyerControl;

    // An interrupt signal came: the end of the event loop is asked again right
    // before it starts.
    static std::atomic<bool> s_isInterrupted;
};

} // namespace Receiver
