#pragma once

#include <QEvent>

// Hands out event type indexes 0, 1, 2, ... in the order event classes register.
class CustomEventCounter
{
public:
    // Returns the counter, then increments it. Any thread.
    static int Next();
};

// CustomEvent<T>: base of every message to an object on the client's GUI
// thread; T derives from it and adds its payload. Every class gets its own
// type number, 1000 + its index, during the program's static initialisation
// (before main runs), and keeps it; handlers compare QEvent::type() with
// T::EventType(). Events are posted from any thread with
// QCoreApplication::postEvent, which owns them from then on.
template <typename T>
class CustomEvent : public QEvent
{
public:
    CustomEvent() : QEvent(static_cast<QEvent::Type>(EventType())) {}
    CustomEvent(const CustomEvent&) = default;

    static void RegisterType() { (void)index(); }
    static int TypeIndex()
    {
        RegisterType();
        return index();
    }
    static int EventType()
    {
        (void)&s_registered; // a class in use is registered before main
        return 1000 + index();
    }

private:
    // Assigned on the first call, thread-safe, never changed afterwards.
    static int index()
    {
        static const int value = CustomEventCounter::Next();
        return value;
    }
    static const int s_registered;
};

template <typename T>
const int CustomEvent<T>::s_registered = CustomEvent<T>::TypeIndex();
