#pragma once

#include <ClipboardDeviceSessionIce.h>

#include <string>

namespace Receiver {

class IReceiverSession;

// The session's handle on its clipboard channel: making it adds the channel to
// the process's clipboard manager (and sets up the local clipboard once).
// Threads: GUI thread; owned by the session.
class ClipboardSession
{
public:
    explicit ClipboardSession(IReceiverSession& session);
    virtual ~ClipboardSession();
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

    // Always true.
    static bool isSupported();
    virtual void setEnable(bool on);
    // The filter goes to every clipboard of the process, not only this one's.
    virtual void setFormatFilterString(std::string filter);

private:
    IReceiverSession& m_session;
    ZyrClipboard::ClipboardDeviceSessionIcePtr m_deviceSession;
};

} // namespace Receiver
