#pragma once

#include <functional>
#include <mutex>

typedef struct _XDisplay Display;

namespace Utilities {

// Catches the X errors of the requests one thread makes on one display, so
// that a refused request (a shared segment the server cannot attach, a pixmap
// it will not make) is a failure we handle instead of a message or the end of
// the process. Only those requests' errors: an error of any other request
// (another thread's on the same display, one sent before the trap, any request
// on another display) goes on to the handler that was installed before.
//
// Use: make the trap, make the requests inside run() (the display is locked
// meanwhile, so that they are one run of sequence numbers), then finish().
//
// Threads: any thread. Error handlers are process-wide, so one trap is up at a
// time: a second one waits for the first to finish. The errors of the trapped
// requests may be handled on whichever thread reads them from the display.
class XErrorTrap final
{
public:
    explicit XErrorTrap(Display* display);
    // Finishes when finish() has not been called.
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Makes the requests of `requests` on the display as trapped ones. May be
    // called more than once (up to eight times; later runs join the eighth).
    void run(const std::function<void()>& requests);

    // Waits until the server has answered every request sent, puts the earlier
    // handler back and answers the error code of the first trapped request
    // that failed (0: none failed). Later calls answer the same.
    int finish();

private:
    Display* m_display;
    std::unique_lock<std::mutex> m_lock;
    bool m_done = false;
    int m_result = 0;
};

} // namespace Utilities
