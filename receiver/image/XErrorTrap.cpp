#include "XErrorTrap.h"

#include <X11/Xlib.h>

#include <atomic>

namespace Utilities {

namespace {

// What the handler knows of the trap that is up: its display and the
// sequence numbers of its requests, one range a run (the last one open while
// its run goes on). Written by the trap's thread, read by whichever thread
// handles an error: atomics, since a handler may run for another display at
// any time.
constexpr int kRanges = 8;
constexpr unsigned long kOpen = ~0ul;

std::mutex g_trapMutex;
std::atomic<Display*> g_display{nullptr};
std::atomic<unsigned long> g_first[kRanges];
std::atomic<unsigned long> g_last[kRanges];
std::atomic<int> g_ranges{0};
std::atomic<int> g_errorCode{0};
std::atomic<XErrorHandler> g_previous{nullptr};

bool isTrapped(unsigned long serial)
{
    const int ranges = g_ranges.load();
    for (int i = 0; i < ranges; ++i)
        if (serial >= g_first[i].load() && serial <= g_last[i].load())
            return true;
    return false;
}

int trapHandler(Display* display, XErrorEvent* event)
{
    if (display == g_display.load() && isTrapped(event->serial)) {
        int none = 0;
        g_errorCode.compare_exchange_strong(none, event->error_code);
        return 0;
    }
    // Not ours: the handler that was there before decides, as without a trap.
    const XErrorHandler previous = g_previous.load();
    return previous ? previous(display, event) : 0;
}

} // namespace

XErrorTrap::XErrorTrap(Display* display) : m_display(display), m_lock(g_trapMutex)
{
    g_ranges = 0;
    g_errorCode = 0;
    g_display = m_display;
    g_previous = XSetErrorHandler(&trapHandler);
}

XErrorTrap::~XErrorTrap()
{
    finish();
}

void XErrorTrap::run(const std::function<void()>& requests)
{
    // Locked, no other thread sends a request on this display: every sequence
    // number from here to the end of the run is one of ours.
    XLockDisplay(m_display);
    int range = g_ranges.load();
    if (range < kRanges) {
        g_first[range] = NextRequest(m_display);
        g_last[range] = kOpen;
        g_ranges = range + 1;
    } else {
        range = kRanges - 1;
        g_last[range] = kOpen;
    }
    struct Close
    {
        Display* display;
        int range;
        ~Close()
        {
            g_last[range] = NextRequest(display) - 1;
            XUnlockDisplay(display);
        }
    } close{m_display, range};
    requests();
}

int XErrorTrap::finish()
{
    if (m_done)
        return m_result;
    XSync(m_display, False);
    XSetErrorHandler(g_previous.load());
    m_result = g_errorCode.load();
    g_display = nullptr;
    g_ranges = 0;
    m_done = true;
    m_lock.unlock();
    return m_result;
}

} // namespace Utilities
