#pragma once

#include "ClipboardDeviceSessionIce.h"
#include "ClipboardSessionListener.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZyrClipboard {

// Kinds of local clipboard; 1 is the X11 clipboard.
enum ZyrCpbType { ZyrCpbNone = 0, ZyrCpbX11 = 1 };

// The one clipboard manager of the process: the local clipboard and one remote
// clipboard per clipboard device session of every connected sender, with the
// format filter and the switch of clipboard events. A remote clipboard goes when
// its device session ends. Keeping the local X11 clipboard and the senders' in
// step comes with the clipboard work; this is the registry it builds on.
// Threads: any; one mutex guards the lists. Lives until the process ends.
class ClipboardManager final : public ClipboardSessionListener
{
public:
    static ClipboardManager* Instance();

    // Sets up the local clipboard of that type once, then adds a remote
    // clipboard for the device session (a session already added is not added again).
    void addClipboard(ClipboardDeviceSessionIcePtr session, ZyrCpbType type);
    // Clipboard events on or off on every clipboard.
    void enableClipboardEvents(bool on);
    // Hands filter to every remote clipboard, then to the local one, skipping a
    // clipboard whose id is sourceId ("none" skips none).
    void slotSetFilter(const std::string& filter, const std::string& sourceId);

    // What the manager holds: the ids of the remote clipboards (their device
    // sessions' ids) in the order added, and the filter of a clipboard ("local"
    // for the local one; empty for an unknown id).
    std::vector<std::string> getRemoteClipboardIds() const;
    std::string getFilter(const std::string& clipboardId) const;
    bool areClipboardEventsEnabled() const;
    ZyrCpbType getLocalClipboardType() const;

    static const char* const LocalClipboardId;

    void clipboardEnabled(const std::string& sessionId, bool on) override;
    void clipboardSessionEnded(const std::string& sessionId) override;

private:
    struct Clipboard
    {
        std::string id;
        std::string filter;
        ClipboardDeviceSessionIcePtr session; // null for the local clipboard
    };

    ClipboardManager() = default;

    mutable std::mutex m_mutex;
    ZyrCpbType m_localType = ZyrCpbNone;
    Clipboard m_local;
    std::vector<Clipboard> m_remotes;
    bool m_eventsEnabled = false;
};

} // namespace ZyrClipboard
