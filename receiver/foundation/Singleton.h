#pragma once

#include <QMutex>

#include <atomic>

namespace ZyrUtilities {

// Turns T into a process-wide object built on first use. Instance() may be
// called from any thread at once; T's constructor runs at most once. destroy()
// must not race any use of the object.
template <class T>
class Singleton : public T
{
public:
    static T* Instance()
    {
        Singleton* object = m_instance.load(std::memory_order_acquire);
        if (object)
            return object;
        QMutexLocker guard(&m_instanceMutex);
        object = m_instance.load(std::memory_order_relaxed);
        if (!object) {
            object = new Singleton();
            m_instance.store(object, std::memory_order_release);
        }
        return object;
    }

    static void destroy()
    {
        if (!m_instance.load(std::memory_order_acquire))
            return;
        QMutexLocker guard(&m_instanceMutex);
        delete m_instance.exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    Singleton() = default;

    static std::atomic<Singleton*> m_instance;
    static QMutex m_instanceMutex;
};

template <class T>
std::atomic<Singleton<T>*> Singleton<T>::m_instance{nullptr};

template <class T>
QMutex Singleton<T>::m_instanceMutex;

} // namespace ZyrUtilities
