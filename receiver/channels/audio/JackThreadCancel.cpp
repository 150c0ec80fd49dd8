#include "JackThreadCancel.h"

#include <pthread.h>

namespace ZyrAudio {

namespace {

struct HeldCancel
{
    int state;
    int type;
};

// Deferred first, then disabled: glibc drops a cancel that reaches a thread
// whose cancellation is disabled while its type is asynchronous. Not inlined:
// the two words whose addresses glibc writes stay in this frame, which returns
// normally.
[[gnu::noinline]] HeldCancel holdCancel()
{
    HeldCancel held{PTHREAD_CANCEL_ENABLE, PTHREAD_CANCEL_DEFERRED};
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &held.type);
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &held.state);
    return held;
}

// Restoring the type last acts on a cancel that came meanwhile: it unwinds this
// frame. AddressSanitizer would leave its guard marks on the stack that a cancel
// leaves, so the frames it unwinds carry none.
[[gnu::no_sanitize_address]] void releaseCancel(HeldCancel held)
{
    pthread_setcancelstate(held.state, nullptr);
    pthread_setcanceltype(held.type, nullptr);
}

} // namespace

[[gnu::no_sanitize_address]] void runHoldingJackThreadCancel(void (*work)(void*), void* argument)
{
    const HeldCancel held = holdCancel();
    work(argument);
    releaseCancel(held);
}

} // namespace ZyrAudio
