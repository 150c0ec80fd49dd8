#pragma once

#include <pthread.h>

class QEvent;
class QObject;

namespace ZyrUtilities {

// Delivers an event to an object on the GUI thread: at once when the caller is
// the GUI thread, posted otherwise.
class CustomEventInvoker final
{
public:
    // Called first thing in main, on the thread that will run the Qt event loop.
    static void initMainThreadId();

    // Takes ownership of event. target is moved to the application's thread when
    // the caller owns it; on the GUI thread its customEvent() runs before invoke
    // returns, elsewhere Qt delivers the event later.
    static void invoke(QObject* target, QEvent* event);

private:
    static bool isMainThread();

    static pthread_t m_mainThreadId;
};

} // namespace ZyrUtilities
