#pragma once

#include <X11KeybdMouseReceiverSessionIce.h>

#include <QObject>

namespace Receiver {

class IReceiverSession;

// The session's handle on its keyboard and mouse channel; the display view takes
// the device session from it to send the local input.
// Threads: made and deleted on the GUI thread; getKeybdMouseSession from any
// thread (the handle never changes in between). Owned by the session.
class KeybdMouseSession : public QObject
{
    Q_OBJECT

public:
    explicit KeybdMouseSession(IReceiverSession& session);
    ~KeybdMouseSession() override;
    KeybdMouseSession(const KeybdMouseSession&) = delete;
    KeybdMouseSession& operator=(const KeybdMouseSession&) = delete;

    // A new reference to the device session.
    ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr getKeybdMouseSession() const { return m_deviceSession; }

public slots:
    virtual void enable(bool on);

private:
    IReceiverSession& m_session;
    ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr m_deviceSession;
};

} // namespace Receiver
