#pragma once

#include <QEvent>

namespace Utilities {

// The next number of the process-wide counter: 0, 1, 2, ...
int createUID();

// A fixed, distinct number per class T, taken on first use. Not stable between
// builds: never store or send it.
template <class T>
class UID
{
public:
    static int getId()
    {
        static const int id = createUID();
        return id;
    }
};

// Base of the events that worker and Ice threads hand to the GUI thread, in the
// curiously recurring form: class Shutdown : public CustomEvent<Shutdown> {...}.
// Handlers compare QEvent::type() with getEventID() of each class they handle.
template <class T>
class CustomEvent : public QEvent
{
public:
    CustomEvent() : QEvent(static_cast<QEvent::Type>(getEventID())) {}

    static int getEventID()
    {
        static const int id = QEvent::User + UID<T>::getId();
        return id;
    }
};

} // namespace Utilities
