#include "DisplayLossGuard.h"

#include "Logger.h"

#include <QCoreApplication>
#include <QString>
#include <QX11Info>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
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
std::mutex g_endMutex;                   // with g_endStarted: the end has begun
std::condition_variable g_endStarted;

// Waits at most limit for the end to begin on some thread; true when it has.
bool waitUntilEnding(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(g_endMutex);
    return g_endStarted.wait_for(lock, limit, [] { return g_ending.load(); });
}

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

// The Qt message handler found at construction, which goes on hearing every message.
std::atomic<QtMessageHandler> g_previousMessageHandler{nullptr};

// Qt warns that its X connection broke right before it calls exit(1) from its
// event processing: the end starts here, on that thread, so that exit() never
// destroys the statics under threads that still run.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (const QtMessageHandler previous = g_previousMessageHandler.load())
        previous(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        DisplayLossGuard::end("the X connection broke");
}

// Runs at exit(): Qt ends the process this way when its event processing finds
// the X connection broken (a last resort should its warning not come). Any
// other exit goes on as it would.
void onExit()
{
    xcb_connection_t* connection = g_connection.load();
    if (connection && xcb_connection_has_error(connection))
        DisplayLossGuard::end("the X connection broke");
}

// Watches the X server on a connection and a thread of its own, and ends the
// program when that connection breaks. The application's connection cannot
// always tell: when it breaks while two threads wait for replies on it (the GUI
// thread and a session's drawing thread), libxcb 1.15 may leave one of them
// spinning for ever with the connection locked, and neither Xlib's handler
// nor Qt's check then runs. Made and destroyed on the GUI thread.
class ServerWatch final
{
public:
    explicit ServerWatch(const char* displayName)
    {
        m_connection = xcb_connect(displayName, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            ZLOG_WARN("DisplayLossGuard: no connection of its own to the X server; its loss is noticed "
                      "through the application's connection only");
            return;
        }
        if (pipe2(m_wake, O_CLOEXEC) != 0) {
            m_wake[0] = m_wake[1] = -1;
            ZLOG_WARN("DisplayLossGuard: no pipe to stop the X server watch: " << errno);
            return;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~ServerWatch()
    {
        if (m_thread.joinable()) {
            const char stop = 0;
            while (::write(m_wake[1], &stop, 1) < 0 && errno == EINTR) {
            }
            m_thread.join();
        }
        for (const int fd : m_wake)
            if (fd >= 0)
                close(fd);
        xcb_disconnect(m_connection);
    }
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

private:
    void run()
    {
        pollfd watched[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (;;) {
            if (poll(watched, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                ZLOG_WARN("DisplayLossGuard: the X server watch stops: poll failed: " << errno);
                return;
            }
            if (watched[1].revents != 0)
                return;
            if (watched[0].revents == 0)
                continue;
            // Nothing is asked for: whatever comes is dropped, and reading finds the end.
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
                std::free(event);
            if (xcb_connection_has_error(m_connection) || (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
                endOnTheGuiThread();
        }
    }

    // The end runs best on the GUI thread: it then touches the dead connection
    // no more, and nothing Ice's stop hands it runs meanwhile. A GUI thread
    // stuck in the X libraries never takes it, and the watch ends the program.
    [[noreturn]] static void endOnTheGuiThread()
    {
        static const char* const cause = "the X server closed the connection";
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [] { DisplayLossGuard::end(cause); }, Qt::QueuedConnection);
        if (!waitUntilEnding(kGuiThreadLimit))
            ZLOG_WARN("DisplayLossGuard: the GUI thread did not take up the end within "
                      << kGuiThreadLimit.count() << " ms");
        DisplayLossGuard::end(cause);
    }

    // How long the watch leaves the end to the GUI thread.
    static constexpr std::chrono::milliseconds kGuiThreadLimit{5000};

    xcb_connection_t* m_connection = nullptr;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

std::unique_ptr<ServerWatch> g_watch; // GUI thread only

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
    g_previousMessageHandler = qInstallMessageHandler(&onQtMessage);
    g_connection = QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
    if (QX11Info::isPlatformX11() && QX11Info::display())
        g_watch = std::make_unique<ServerWatch>(DisplayString(QX11Info::display()));
}

DisplayLossGuard::~DisplayLossGuard()
{
    g_watch.reset();
    g_connection = nullptr;
    qInstallMessageHandler(g_previousMessageHandler.load());
    g_previousMessageHandler = nullptr;
    XSetIOErrorHandler(g_previousHandler);
    g_previousHandler = nullptr;
    std::lock_guard<std::mutex> lock(stateMutex());
    g_communicator = nullptr;
}

void DisplayLossGuard::end(const char* cause)
{
    bool begun = false;
    {
        std::lock_guard<std::mutex> lock(g_endMutex);
        begun = g_ending.exchange(true);
    }
    if (begun)
        waitForTheEnd();
    g_endStarted.notify_all();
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
