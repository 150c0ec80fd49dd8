#pragma once

#include <QEvent>

namespace Utilities {

// The next number of the process-wide counter: 0, 1, 2, ...
// Called only by the static initialisers of the event classes (one thread,
// before main), so the counter takes no lock.
int createUID();

// A fixed, distinct number per class T, taken from createUID() by the first
// getId() or the first object of the class, whichever comes first. Not stable
// between builds: never store or send it.
template <class T>
class UID
{
public:
    UID() { getId(); }

    static int getId()
    {
        if (_id < 0)
            _id = createUID();
        return _id;
    }

private:
    static int _id;
};

template <class T>
int UID<T>::_id = -1;

// Base of the events that worker and Ice threads hand to the GUI thread, in the
// curiously recurring form: class Shutdown : public CustomEvent<Shutdown> {...}.
// Handlers compare QEvent::type() with getEventID() of each class they handle.
// The type number of each class is fixed during static initialisation, before
// main: QEvent::User plus the class's UID.
template <class T>
class CustomEvent : public QEvent
{
public:
    CustomEvent() : QEvent(static_cast<QEvent::Type>(getEventID())) {}

    static int getEventID() { return _eventId; }

private:
    static int _eventId;
    UID<T> m_uid;
};

template <class T>
int CustomEvent<T>::_eventId = QEvent::User + UID<T>::getId();

} // namespace Utilities
