#pragma once

#include <string>

namespace ZyrClipboard {

// Told about one clipboard device session: its exchange switched on or off, or
// the session ending. Called on the thread that changes the session, with no
// lock of the session held.
class ClipboardSessionListener
{
public:
    virtual ~ClipboardSessionListener();
    virtual void clipboardEnabled(const std::string& sessionId, bool on) = 0;
    // The last call: the session has detached the listener.
    virtual void clipboardSessionEnded(const std::string& sessionId) = 0;
};

} // namespace ZyrClipboard
