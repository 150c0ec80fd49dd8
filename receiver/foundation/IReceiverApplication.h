#pragma once

#include "CSignal.h"

#include <Ice/Initialize.h>

#include <QObject>

namespace Receiver {

class IUiDirector;

// The receiver application as the UI director and the automation servants see it.
// The one implementation is Receiver::ReceiverApplication (receiver/app), created
// by the process entry and alive until the process ends; callers keep plain pointers.
class IReceiverApplication : public QObject
{
    Q_OBJECT

public:
    // Raised by exit() on the calling thread; the automation servant sends the
    // controlling program's OnExit from its slot. Slots must not block on the GUI thread.
    ZyrUtils::CSignal<> m_signalExit;

    // Initialises Ice, runs the application and tears down; the exit status.
    // Main thread, once.
    virtual int main(int& argc, char** argv, Ice::InitializationData& data) = 0;
    // The start-up sequence, the event loop and the teardown; the exit status.
    virtual int run(int argc, char** argv) = 0;
    // The UI director while the event loop runs; null before and after. GUI thread.
    virtual IUiDirector* getDirector() = 0;
    // Starts the orderly four-step shutdown once; returns at once. Any thread.
    virtual void stop() = 0;

public slots:
    // Raises m_signalExit, then ends the event loop. Any thread.
    virtual void exit() = 0;
};

} // namespace Receiver
