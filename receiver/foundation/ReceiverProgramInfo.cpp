/*
 * Hands out one shared program information object and its two images, each created on first
 * request and then kept. Object and images use the same double-checked scheme: an atomic pointer
 * is read without a lock, and only when it is null is a mutex taken and the pointer read again.
 */
#include "ReceiverProgramInfo.h"

#include <QCoreApplication>
#include <QPixmap>

namespace Receiver {

std::atomic<ReceiverProgramInfo*> ReceiverProgramInfo::m_instance{nullptr};
QMutex ReceiverProgramInfo::m_imageMutex;

ReceiverProgramInfo* ReceiverProgramInfo::Instance()
{
    ReceiverProgramInfo* info = m_instance.load(std::memory_order_acquire);
    if (info)
        return info;
    static QMutex instanceMutex;
    QMutexLocker guard(&instanceMutex);
    info = m_instance.load(std::memory_order_relaxed);
    if (!info) {
        info = new ReceiverProgramInfo();
        // Pairs with the acquire load above: a thread that sees the pointer also sees the finished
        // object.
        m_instance.store(info, std::memory_order_release);
    }
    return info;
}

QString ReceiverProgramInfo::getProductName() const
{
    return ProgramInfo::getProductName() + " Receiver";
}

QPixmap* ReceiverProgramInfo::getIcon()
{
    return load(m_icon, "/resources/icon16x16.png");
}

QPixmap* ReceiverProgramInfo::getSplash()
{
    return load(m_splash, "/resources/receiverSplash.png");
}

QPixmap* ReceiverProgramInfo::load(std::atomic<QPixmap*>& cache, const char* name)
{
    QPixmap* image = cache.load(std::memory_order_acquire);
    if (image)
        return image;
    QMutexLocker guard(&m_imageMutex);
    image = cache.load(std::memory_order_relaxed);
    if (!image) {
        image = new QPixmap(QCoreApplication::applicationDirPath() + name);
        // An empty pixmap is cached as well, so a missing file is not tried again.
        cache.store(image, std::memory_order_release);
    }
    return image;
}

} // namespace Receiver
