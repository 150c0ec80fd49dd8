#include "CustomEventObject.h"

#include <QThread>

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
    while (!isHandled())
        QThread::msleep(80);
}

} // namespace ZyrUtilities
