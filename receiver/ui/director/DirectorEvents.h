#pragma once

#include "CustomEvent.h"

#include <QString>

// The records the UI director posts to itself, so that the work of a session
// report that arrives on a worker or Ice thread runs on the GUI thread, and the
// records that wake its prompt carriers. Each is created with new, posted, and
// deleted by Qt after delivery; none holds a pointer to a session.

// Shows the control panel (any thread may post it).
class ShowControlPanelEvent final : public Utilities::CustomEvent<ShowControlPanelEvent>
{
};

// Hides the control panel (any thread may post it).
class HideControlPanelEvent final : public Utilities::CustomEvent<HideControlPanelEvent>
{
};

// Asks the credential carrier to show its dialog now.
class UserDomainPasswordEvent final : public Utilities::CustomEvent<UserDomainPasswordEvent>
{
};

// Asks the password-change carrier to show its dialog now.
class NewPasswordEvent final : public Utilities::CustomEvent<NewPasswordEvent>
{
};

namespace Receiver {

// A record that names one session by its number.
template <class T>
class SessionNumberEvent : public Utilities::CustomEvent<T>
{
public:
    explicit SessionNumberEvent(int number) : m_number(number) {}
    int getSessionNumber() const { return m_number; }

private:
    int m_number;
};

// A record that names one session and its host name.
template <class T>
class SessionHostEvent : public SessionNumberEvent<T>
{
public:
    SessionHostEvent(int number, const QString& hostname) : SessionNumberEvent<T>(number), m_hostname(hostname) {}
    const QString& getHostname() const { return m_hostname; }

private:
    QString m_hostname;
};

// The sender closed the session's link.
class DisconnectBySenderEvent final : public SessionHostEvent<DisconnectBySenderEvent>
{
public:
    using SessionHostEvent::SessionHostEvent;
};

// The session's connection health failed.
class ConnectionErrorEvent final : public SessionHostEvent<ConnectionErrorEvent>
{
public:
    using SessionHostEvent::SessionHostEvent;
};

// The session is disconnecting.
class DisconnectingEvent final : public SessionHostEvent<DisconnectingEvent>
{
public:
    using SessionHostEvent::SessionHostEvent;
};

// The session has disconnected.
class DisconnectedEvent final : public SessionHostEvent<DisconnectedEvent>
{
public:
    using SessionHostEvent::SessionHostEvent;
};

// The sender asks the session to reconnect; the host name is left empty.
class ReconnectEvent final : public SessionHostEvent<ReconnectEvent>
{
public:
    ReconnectEvent(int number, const QString& hostname, const QString& reconnectInfo)
        : SessionHostEvent(number, hostname), m_reconnectInfo(reconnectInfo)
    {
    }
    const QString& getReconnectInfo() const { return m_reconnectInfo; }

private:
    QString m_reconnectInfo;
};

// The session's codec changed.
class CodecChangedEvent final : public SessionNumberEvent<CodecChangedEvent>
{
public:
    using SessionNumberEvent::SessionNumberEvent;
};

// The session's sender does not support the experience mode.
class ExperienceModeNotSupportedEvent final : public SessionNumberEvent<ExperienceModeNotSupportedEvent>
{
public:
    using SessionNumberEvent::SessionNumberEvent;
};

} // namespace Receiver
