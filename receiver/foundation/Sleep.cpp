/*
 * Puts the calling thread to sleep through Qt's QThread::msleep.
 */
#include "Sleep.h"

#include <QThread>

namespace ZyrUtilities {

void Sleep::msleep(unsigned long milliseconds) const
{
    QThread::msleep(milliseconds);
}

} // namespace ZyrUtilities
