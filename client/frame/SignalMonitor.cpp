#include "SignalMonitor.h"

#include "ClientEvents.h"
#include "SignalObserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Write ends of the monitors' pipes, by signal number; read by the handler.
constexpr int MaxSignal = 65;
std::atomic<int> g_pipeWriteEnds[MaxSignal];
// Handlers between reading a write end and their write to it: a monitor that
// goes closes its pipe only once none is (so no write lands in a descriptor
// that has been closed, or since given to another file).
std::atomic<int> g_handlersWriting{0};

void SignalMonitorHandler(int signalNumber)
{
    const int savedErrno = errno;
    if (signalNumber > 0 && signalNumber < MaxSignal) {
        g_handlersWriting.fetch_add(1);
        const int fd = g_pipeWriteEnds[signalNumber].load();
        if (fd >= 0) {
            const char byte = 1;
            ssize_t ignored = write(fd, &byte, 1); // non-blocking: a full pipe drops the byte
            (void)ignored;
        }
        g_handlersWriting.fetch_sub(1);
    }
    errno = savedErrno;
}

} // namespace

SignalMonitor::SignalMonitor(int signalNumber) : m_signal(signalNumber)
{
    if (signalNumber <= 0 || signalNumber >= MaxSignal)
        return;
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    g_pipeWriteEnds[signalNumber].store(m_pipe[1]);
    struct sigaction action = {};
    action.sa_handler = SignalMonitorHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

SignalMonitor::~SignalMonitor()
{
    m_observers.clear();
    // The handler stays installed; it finds no pipe any more and does nothing.
    // A handler that has read this pipe's write end still writes to it: the
    // pipe is closed once no handler is between the two.
    if (m_signal > 0 && m_signal < MaxSignal && m_pipe[1] >= 0) {
        int mine = m_pipe[1];
        g_pipeWriteEnds[m_signal].compare_exchange_strong(mine, -1);
        while (g_handlersWriting.load() != 0)
            std::this_thread::yield();
    }
    delete m_notifier;
    if (m_pipe[0] >= 0)
        close(m_pipe[0]);
    if (m_pipe[1] >= 0)
        close(m_pipe[1]);
}

void SignalMonitor::AttachToEventLoop()
{
    if (m_notifier || m_pipe[0] < 0)
        return;
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this]() { readPipe(); });
    readPipe(); // signals that arrived before the event loop existed
}

void SignalMonitor::readPipe()
{
    char bytes[64];
    ssize_t n;
    while ((n = read(m_pipe[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            QCoreApplication::postEvent(this, new SignalEvent());
}

void SignalMonitor::AddObserver(SignalObserver* observer)
{
    m_observers.push_back(observer);
}

void SignalMonitor::RemoveObserver(SignalObserver* observer)
{
    const auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end())
        m_observers.erase(it);
}

void SignalMonitor::customEvent(QEvent* event)
{
    if (static_cast<int>(event->type()) != SignalEvent::EventType())
        return;
    const std::vector<SignalObserver*> observers = m_observers; // an observer may unregister
    for (SignalObserver* observer : observers)
        observer->OnSignal();
}
