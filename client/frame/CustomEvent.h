#pragma once

#include <QEvent>

#include <atomic>

// Hands out event type indexes 0, 1, 2, ... in the order event classes register.
class CustomEventCounter
{
public:
    // Returns the counter, then increments it. Any thread.
    static int Next();
};

// Base of every message to an object on the client's GUI thread: a QEvent whose
// type number (1000 + the class's index) tells the classes apart, and which can
// copy itself with its payload (the modal event queue keeps copies).
class ClientEvent : public QEvent
{
public:
    explicit ClientEvent(int typeNumber) : QEvent(static_cast<QEvent::Type>(typeNumber)) {}
    ClientEvent(const ClientEvent&) = default;
    // A new event of the same class with the same payload; the caller owns it.
    virtual ClientEvent* Clone() const = 0;
};

// CustomEvent<T>: T derives from it and adds its payload. Every class gets its
// own type number once per process (RegisterClientEventTypes fixes the numbers
// of the client's event classes at the start of main); handlers compare
// QEvent::type() with T::EventType(). Events are posted from any thread with
// QCoreApplication::postEvent, which owns them from then on.
template <typename T>
class CustomEvent : public ClientEvent
{
public:
    CustomEvent() : ClientEvent(EventType()) {}
    CustomEvent(const CustomEvent&) = default;

    static void RegisterType() { (void)index(); }
    static int TypeIndex() { return index(); }
    static int EventType() { return 1000 + index(); }

    ClientEvent* Clone() const override { return new T(static_cast<const T&>(*this)); }

private:
    // Assigned on the first call, thread-safe, never changed afterwards.
    static int index()
    {
        static const int value = CustomEventCounter::Next();
        return value;
    }
};
