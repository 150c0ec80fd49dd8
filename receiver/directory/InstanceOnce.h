#pragma once

#include <QMutex>

#include <atomic>

namespace Receiver {

// The creation of a class's one object: instance is read without the lock and
// returned when set; otherwise, under mutex, read again and, when still empty,
// set to what make() returns. Each class passes its own pointer and mutex.
template <class T, class Make>
T* instanceOnce(std::atomic<T*>& instance, QMutex& mutex, const Make& make)
{
    T* object = instance.load();
    if (object)
        return object;
    QMutexLocker guard(&mutex);
    object = instance.load();
    if (!object) {
        object = make();
        instance = object;
    }
    return object;
}

} // namespace Receiver
