/*
 * One flag, set after the work and never reset, releases the polling worker; a later wait()
 * returns at once.
 */
#include "CustomEventObject.h"

namespace ZyrUtilities {

void CustomEventObject::customEvent(QEvent*)
{
    try {
        customEvent_();
    } catch (...) {
    }
    m_handled.store(true, std::memory_order_release);
}

void CustomEventObject::wait()
{
    while (!m_handled.load(std::memory_order_acquire))
        m_sleep.msleep(80);
}

} // namespace ZyrUtilities
