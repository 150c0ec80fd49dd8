#pragma once

#include "ClipboardDeviceSessionIce.h"
#include "ClipboardReassembly.h"
#include "CSlot.h"
#include "IClipboard.h"

#include <IceUtil/Mutex.h>
#include <IceUtil/Shared.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ZyrClipboard {

// Which local clipboard the manager makes.
enum ZyrCpbType { CpbTypeDefault = 0, CpbTypeLocal = 1, CpbTypeExternal = 2 };

class ClipboardManager;
typedef std::function<IClipboardPtr(ClipboardManager*, bool)> LocalClipboardFactory;

// The hub of clipboard sharing: one process-wide object that holds the local
// X11 clipboard and one remote clipboard per clipboard device session, and
// relays between them. An announcement (format list) makes its endpoint the
// owner and goes to every other endpoint; a request for the contents goes to
// the owner, whose data chunks go back to the one endpoint that asked (only one
// request is pending at a time, and only the endpoint asked may feed it); a
// format filter goes to every endpoint but its source. A switched-off or
// departing sender's offer is withdrawn and a pending request is answered
// empty; with the last remote clipboard the local one goes too.
//
// Every request is answered: when it cannot be served (no owner, the owner
// switched off, another request pending), when the chunks break the transfer or
// pass the caps (ClipboardReassembly), and when a pending request has had no
// data for StaleRequestSeconds as another comes in, the requester gets the
// empty record.
//
// Threads: the GUI thread (addClipboard, enableClipboardEvents, the filter from
// the settings), the endpoints' operation threads (the relays), the device
// sessions' dispatch threads and the channel wrappers' threads (disable,
// destroy). Two plain mutexes, the class lock before the local lock; endpoint
// operations are called under them and only queue work. A departing endpoint is
// stopped and released outside both locks.
// Ownership: lives from the first Instance() until destroy() (in the program,
// until the process ends); holds the endpoints through handles.
class ClipboardManager final : public IceUtil::Shared
{
public:
    static constexpr int StaleRequestSeconds = 15;

    static ClipboardManager* Instance();
    static void destroy();
    // slotDestroy on the instance, when there is one.
    static void destroySession(const std::string& sessionId);

    // Makes sure the local clipboard of type exists, then adds a remote
    // clipboard for session (its signals tied to this manager), which is tied
    // to the session's signals last, once it is listed here.
    void addClipboard(ClipboardDeviceSessionIcePtr session, ZyrCpbType type);
    void addLocalClipboard(ZyrCpbType type);
    // Switches the local clipboard on or off, now and when it is made later.
    void enableClipboardEvents(bool on);

    void slotUpdate(const std::vector<std::string>& types, IClipboard* source);
    void slotRender(const std::string& type, IClipboard* requester);
    void slotSetData(const ClipboardData& data, IClipboard* source);
    // Also called by the channel wrapper with the source id "none".
    void slotSetFilter(const std::string& filter, const std::string& sourceId);
    void slotDisable(const std::string& sessionId);
    void slotDestroy(const std::string& sessionId);
    void slotLogin();
    void slotLogout();
    void slotSetPrimaryUser();

    std::string getLocalClipboardProxyString() const;
    // Proxy use is never allowed here: logs and changes nothing.
    void setRemoteClipboardProxyString(const std::string& proxy);

    ZyrUtils::CSlot<ClipboardManager, const std::string&, IClipboard*> m_renderSlot;
    ZyrUtils::CSlot<ClipboardManager, const std::vector<std::string>&, IClipboard*> m_updateSlot;
    ZyrUtils::CSlot<ClipboardManager, const ClipboardData&, IClipboard*> m_setDataSlot;
    ZyrUtils::CSlot<ClipboardManager, const std::string&> m_destroySlot;
    ZyrUtils::CSlot<ClipboardManager, const std::string&> m_disableSlot;
    ZyrUtils::CSlot<ClipboardManager, const std::string&, const std::string&> m_setFilterSlot;
    ZyrUtils::CSlot<ClipboardManager> m_loginSlot;
    ZyrUtils::CSlot<ClipboardManager> m_logoutSlot;
    ZyrUtils::CSlot<ClipboardManager> m_setPrimaryUserSlot;

private:
    ClipboardManager();
    ~ClipboardManager() override;

    void initLocalClipboardFactory(ZyrCpbType type);
    void initLocalClipboard();
    // The endpoint is one the manager holds. Caller holds the class lock.
    bool isHeldLocked(const IClipboard* clipboard) const;
    // Withdraws the offer of the session's endpoint when it owns the contents,
    // and answers a pending request empty. Caller holds both locks.
    void withdrawLocked(const std::string& sessionId);
    // Answers the pending request with the empty record and forgets it. Caller
    // holds the class lock.
    void endRequestLocked();
    void noteActivityLocked();
    bool isRequestStaleLocked() const;

    static IceUtil::Mutex m_mutex;
    static std::atomic<ClipboardManager*> m_instance;

    std::vector<IClipboardPtr> m_remoteClipboards;
    IClipboard* m_ownerClipboard = nullptr;
    IClipboard* m_renderRequester = nullptr;
    // The endpoint asked to render for the pending request, and its transfer so far.
    IClipboard* m_renderSource = nullptr;
    ClipboardReassembly m_transfer{false};
    std::chrono::steady_clock::time_point m_lastActivity;
    IClipboardPtr m_localClipboard;
    mutable IceUtil::Mutex m_localMutex;
    bool m_eventsEnabled = false;
    bool m_isProxyAllowed = false;
    // How the local clipboard is made: chosen once by the type, emptied when the
    // last remote clipboard goes.
    LocalClipboardFactory m_localClipboardFactory;
};

} // namespace ZyrClipboard
