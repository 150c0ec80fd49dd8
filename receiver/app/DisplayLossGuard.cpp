#include "DisplayLossGuard.h"

#include "Logger.h"

#include <QX11Info>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

// Xlib and xcb last: they define macros that clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace Receiver {

namespace {

std::mutex& stateMutex()
{
    static std::mutex mutex;
    return mutex;
}
Ice::CommunicatorPtr g_communicator;     // under stateMutex()
XIOErrorHandler g_previousHandler = nullptr; // GUI thread only
std::atomic<xcb_connection_t*> g_connection{nullptr}; // set while a guard exists
std::atomic<bool> g_ending{false};

[[noreturn]] void waitForTheEnd()
{
    for (;;)
        pause();
}

// Xlib calls this on the thread whose request or reply failed; returning
// would let Xlib call exit().
int onXlibIoError(Display*)
{
    DisplayLossGuard::end("Xlib I/O error");
}

// Runs at exit(): Qt ends the process this way when its event processing finds
// the X connection broken. Any other exit goes on as it would.
void onExit()
{
    xcb_connection_t* connection = g_connection.load();
    if (connection && xcb_connection_has_error(connection))
        DisplayLossGuard::end("the X connection broke");
}

// Destroys the communicator on a thread of its own and waits for it at most
// limit; true when Ice has stopped.
bool stopIce(const Ice::CommunicatorPtr& communicator, std::chrono::milliseconds limit)
{
    struct Outcome
    {
        std::mutex mutex;
        std::condition_variable done;
        bool stopped = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    try {
        std::thread([communicator, outcome] {
            try {
                communicator->destroy();
            } catch (...) {
                // Ending anyway: how Ice failed to stop changes nothing.
            }
            std::lock_guard<std::mutex> lock(outcome->mutex);
            outcome->stopped = true;
            outcome->done.notify_all();
        }).detach();
    } catch (const std::exception&) {
        return false;
    }
    std::unique_lock<std::mutex> lock(outcome->mutex);
    return outcome->done.wait_for(lock, limit, [&] { return outcome->stopped; });
}

} // namespace

DisplayLossGuard::DisplayLossGuard(const Ice::CommunicatorPtr& communicator)
{
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(&onExit); });
    {
        std::lock_guard<std::mutex> lock(stateMutex());
        g_communicator = communicator;
    }
    g_previousHandler = XSetIOErrorHandler(&onXlibIoError);
    g_connection = QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}

DisplayLossGuard::~DisplayLossGuard()
{
    g_connection = nullptr;
    XSetIOErrorHandler(g_previousHandler);
    g_previousHandler = nullptr;
    std::lock_guard<std::mutex> lock(stateMutex());
    g_communicator = nullptr;
}

void DisplayLossGuard::end(const char* cause)
{
    if (g_ending.exchange(true))
        waitForTheEnd();
    ZLOG_FATAL("DisplayLossGuard::end: the X display is gone (" << cause << "); stopping Ice, exit status 1");
    std::fputs("The X display is gone: the receiver ends.\n", stderr);
    Ice::CommunicatorPtr communicator;
    {
        std::lock_guard<std::mutex> lock(stateMutex());
        communicator = g_communicator;
    }
    if (communicator) {
        if (stopIce(communicator, kIceStopLimit))
            ZLOG_INFO("DisplayLossGuard::end: Ice stopped");
        else
            ZLOG_ERROR("DisplayLossGuard::end: Ice did not stop within " << kIceStopLimit.count()
                                                                         << " ms; ending without it");
    }
    // Nothing else of the process runs: its statics stay as they are for the
    // threads that may still use them.
    _exit(1);
}

} // namespace Receiver
