/*
 * Connects one local clipboard with the clipboards of all senders. An endpoint announces its
 * formats through slotUpdate(), becomes the owner, and the others are told. When another endpoint
 * needs the data, slotRender() asks the owner, and slotSetData() hands the pieces to the requester
 * until the transfer ends. Only one such request runs at a time. The class mutex guards the remote
 * list, the owner and the request, the local mutex the local clipboard; code that needs both takes
 * the class mutex first.
 */
#include "ClipboardManager.h"

#include "ClipboardChunks.h"
#include "ClipboardFactories.h"
#include "Logger.h"
#include "QtString.h"
#include "SystemSoftwareInfo.h"

#include <algorithm>

namespace ZyrClipboard {

namespace {

typedef IceUtil::Mutex::Lock Lock;

// Sent as an update, the empty list tells an endpoint that there is nothing left to paste.
const std::vector<std::string> NoFormats;

} // namespace

// Not recursive: code that holds it must not call a method that takes it again.
IceUtil::Mutex ClipboardManager::m_mutex;
std::atomic<ClipboardManager*> ClipboardManager::m_instance{nullptr};

ClipboardManager* ClipboardManager::Instance()
{
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the finished object. The mutex is needed only until the manager exists.
    ClipboardManager* manager = m_instance.load(std::memory_order_acquire);
    if (manager)
        return manager;
    Lock lock(m_mutex);
    // Read again, because another thread may have created the manager while this one waited.
    // Relaxed is enough here, as the mutex already gives the order.
    manager = m_instance.load(std::memory_order_relaxed);
    if (!manager) {
        manager = new ClipboardManager();
        m_instance.store(manager, std::memory_order_release);
    }
    return manager;
}

void ClipboardManager::destroy()
{
    ClipboardManager* manager = nullptr;
    {
        Lock lock(m_mutex);
        // Taken out in one step, so of two concurrent calls only one gets the pointer; the other
        // deletes null, which does nothing.
        manager = m_instance.exchange(nullptr);
    }
    // Outside the lock: the slots it detaches may be finishing a relay that takes it.
    delete manager;
}

void ClipboardManager::destroySession(const std::string& sessionId)
{
    // Reads the pointer instead of calling Instance(), so the end of a session does not create a
    // manager just to tell it so.
    if (ClipboardManager* manager = m_instance.load(std::memory_order_acquire))
        manager->slotDestroy(sessionId);
}

ClipboardManager::ClipboardManager()
    : m_renderSlot(this, &ClipboardManager::slotRender),
      m_updateSlot(this, &ClipboardManager::slotUpdate),
      m_setDataSlot(this, &ClipboardManager::slotSetData),
      m_destroySlot(this, &ClipboardManager::slotDestroy),
      m_disableSlot(this, &ClipboardManager::slotDisable),
      m_setFilterSlot(this, &ClipboardManager::slotSetFilter),
      m_loginSlot(this, &ClipboardManager::slotLogin),
      m_logoutSlot(this, &ClipboardManager::slotLogout),
      m_setPrimaryUserSlot(this, &ClipboardManager::slotSetPrimaryUser)
{
    const ZyrUtilities::LinuxSystemSoftwareInfo info;
    m_isProxyAllowed = info.isWindowsVistaOrLater();
}

ClipboardManager::~ClipboardManager()
{
    // The slots go first, so no new signal enters while the endpoints below are released.
    m_renderSlot.disconnectAll();
    m_updateSlot.disconnectAll();
    m_setDataSlot.disconnectAll();
    m_destroySlot.disconnectAll();
    m_disableSlot.disconnectAll();
    m_setFilterSlot.disconnectAll();
    m_loginSlot.disconnectAll();
    m_logoutSlot.disconnectAll();
    m_setPrimaryUserSlot.disconnectAll();
    m_localClipboardFactory = nullptr;
    m_localClipboard = nullptr;
    m_remoteClipboards.clear();
}

void ClipboardManager::addClipboard(ClipboardDeviceSessionIcePtr session, ZyrCpbType type)
{
    addLocalClipboard(type);
    // Made outside the class lock. A null session throws here, before anything is added to the
    // remote list.
    const RemoteCpbPtr remote = createRemoteClipboard(this, session);
    {
        Lock lock(m_mutex);
        // Again under the class lock: the last remote clipboard may have left in
        // the meantime and taken the local one with it.
        initLocalClipboardFactory(type);
        initLocalClipboard();
        m_remoteClipboards.push_back(remote);
    }
    // The sender reaches the new endpoint only now, whole and listed here.
    remote->connectToSession();
}

void ClipboardManager::addLocalClipboard(ZyrCpbType type)
{
    Lock lock(m_mutex);
    initLocalClipboardFactory(type);
    initLocalClipboard();
}

void ClipboardManager::initLocalClipboardFactory(ZyrCpbType type)
{
    Lock local(m_localMutex);
    // The first type decides. Later calls change nothing until slotDestroy() clears the factory
    // along with the last remote clipboard.
    if (m_localClipboardFactory)
        return;
    switch (type) {
    case CpbTypeDefault:
    case CpbTypeLocal:
        m_localClipboardFactory = createLocalClipboard;
        break;
    case CpbTypeExternal:
        if (m_isProxyAllowed) {
            m_localClipboardFactory = createLocalClipboardProxy;
            break;
        }
        ZLOG_ERROR("ClipboardManager::initLocalClipboardFactory(): Request for external clipboard type when proxy "
                   "use unavailable");
        break;
    }
}

void ClipboardManager::initLocalClipboard()
{
    Lock local(m_localMutex);
    // A refused external type leaves the factory null, and then no local clipboard is made.
    if (!m_localClipboard && m_localClipboardFactory)
        m_localClipboard = m_localClipboardFactory(this, m_eventsEnabled);
}

void ClipboardManager::enableClipboardEvents(bool on)
{
    ZLOG_DEBUG("ClipboardManager::enableClipboardEvents(" << (on ? 1 : 0) << ")");
    Lock local(m_localMutex);
    // Remembered even without a local clipboard, so one created later starts in the state set
    // here.
    m_eventsEnabled = on;
    if (m_localClipboard)
        m_localClipboard->setClipboardEnabled(on);
}

// Compares addresses and does not follow the pointer, so a signal from an endpoint already removed
// can be turned away. Reading m_localClipboard under the class mutex alone works because the
// methods that set or clear it hold both mutexes.
bool ClipboardManager::isHeldLocked(const IClipboard* clipboard) const
{
    if (!clipboard)
        return false;
    if (clipboard == m_localClipboard.get())
        return true;
    return std::any_of(m_remoteClipboards.begin(), m_remoteClipboards.end(),
                       [clipboard](const IClipboardPtr& remote) { return remote.get() == clipboard; });
}

void ClipboardManager::slotUpdate(const std::vector<std::string>& types, IClipboard* source)
{
    {
        Lock lock(m_mutex);
        // An endpoint on its way out no longer speaks for anyone.
        if (!isHeldLocked(source))
            return;
        // The latest announcement wins. With two senders, an update from the first goes to the
        // second and to the local clipboard, but not back to the first.
        m_ownerClipboard = source;
        const std::string ownerId = source->getId();
        for (const IClipboardPtr& remote : m_remoteClipboards)
            if (remote->getId() != ownerId)
                remote->update(types);
    }
    Lock local(m_localMutex);
    if (m_localClipboard && m_localClipboard.get() != source)
        m_localClipboard->update(types);
}

void ClipboardManager::slotRender(const std::string& type, IClipboard* requester)
{
    Lock lock(m_mutex);
    if (!isHeldLocked(requester))
        return;
    // Without this, a source that went silent would block every later request, since only one may
    // be pending.
    if (m_renderRequester && isRequestStaleLocked()) {
        ZLOG_WARN("ClipboardManager::slotRender(): a request without data for "
                  << std::chrono::milliseconds(std::chrono::seconds(StaleRequestSeconds)).count()
                  << " ms is answered empty");
        endRequestLocked();
    }
    // While another request is pending, or when there is no enabled owner, the requester gets the
    // empty record below at once instead of waiting.
    if (m_ownerClipboard && m_ownerClipboard->isClipboardEnabled() && !m_renderRequester) {
        m_renderRequester = requester;
        m_renderSource = m_ownerClipboard;
        // Counting starts afresh, so nothing left from the previous transfer is added to this one.
        m_transfer.reset();
        noteActivityLocked();
        // Runs under the class mutex, which slotSetData() takes too, so the owner must not emit
        // its data on this thread before render() returns.
        m_ownerClipboard->render(type);
        return;
    }
    requester->setData(ClipboardChunks::empty());
}

void ClipboardManager::slotSetData(const ClipboardData& data, IClipboard* source)
{
    Lock lock(m_mutex);
    if (!m_renderRequester)
        return;
    // Only the endpoint that was asked may answer; pieces from another one would otherwise be
    // mixed into the transfer.
    if (source != m_renderSource) {
        ZLOG_DEBUG("ClipboardManager::slotSetData(): data from a clipboard not asked for it - dropped");
        return;
    }
    IClipboard* requester = m_renderRequester;
    switch (m_transfer.add(data)) {
    case ClipboardReassembly::Incomplete:
        // Each piece restarts the clock, so a request goes stale through silence and not because a
        // large transfer takes long.
        noteActivityLocked();
        requester->setData(data);
        return;
    case ClipboardReassembly::Malformed:
        ZLOG_ERROR("ClipboardManager::slotSetData(): clipboard data dropped - " << ZyrUtilities::utf8(m_transfer.error()));
        // The requester gets an empty record, which ends its wait. Further pieces of the broken
        // transfer are dropped by the first check above, as long as no new request has begun.
        endRequestLocked();
        return;
    case ClipboardReassembly::Complete:
    case ClipboardReassembly::Empty:
        // The request is closed before the last piece is passed on, so the next one can start even
        // if setData() throws.
        m_renderRequester = nullptr;
        m_renderSource = nullptr;
        requester->setData(data);
        return;
    }
}

void ClipboardManager::slotSetFilter(const std::string& filter, const std::string& sourceId)
{
    std::vector<IClipboardPtr> remotes;
    {
        Lock lock(m_mutex);
        // The copied handles keep the endpoints alive while setFilter() runs without the class
        // mutex, even if one is removed from the list meanwhile.
        remotes = m_remoteClipboards;
    }
    for (const IClipboardPtr& remote : remotes)
        if (remote->getId() != sourceId)
            remote->setFilter(filter);
    Lock local(m_localMutex);
    if (m_localClipboard && m_localClipboard->getId() != sourceId)
        m_localClipboard->setFilter(filter);
}

// The caller holds both mutexes. If the session owned the clipboard, the other endpoints are told
// that its formats are gone; otherwise the owner and its formats stay.
void ClipboardManager::withdrawLocked(const std::string& sessionId)
{
    if (m_ownerClipboard && m_ownerClipboard->getId() == sessionId) {
        const std::string ownerId = m_ownerClipboard->getId();
        for (std::size_t i = 0; i < m_remoteClipboards.size(); ++i)
            if (m_remoteClipboards[i]->getId() != ownerId)
                m_remoteClipboards[i]->update(NoFormats);
        if (m_localClipboard && m_localClipboard.get() != m_ownerClipboard)
            m_localClipboard->update(NoFormats);
        m_ownerClipboard = nullptr;
    }
    // A pending request ends whichever session it belongs to. slotDestroy() relies on this: the
    // requester and source are plain pointers and must not outlive the endpoint it is about to
    // remove.
    if (m_renderRequester)
        endRequestLocked();
}

void ClipboardManager::endRequestLocked()
{
    IClipboard* requester = m_renderRequester;
    // The fields are cleared before the requester is answered, so no request is left open if
    // setData() throws.
    m_renderRequester = nullptr;
    m_renderSource = nullptr;
    m_transfer.reset();
    if (requester)
        requester->setData(ClipboardChunks::empty());
}

void ClipboardManager::noteActivityLocked()
{
    m_lastActivity = std::chrono::steady_clock::now();
}

bool ClipboardManager::isRequestStaleLocked() const
{
    // The steady clock does not jump when the system time is changed, so such a change cannot make
    // a request stale.
    return std::chrono::steady_clock::now() - m_lastActivity > std::chrono::seconds(StaleRequestSeconds);
}

void ClipboardManager::slotDisable(const std::string& sessionId)
{
    Lock lock(m_mutex);
    Lock local(m_localMutex);
    // The remote clipboard stays listed, so a session that is enabled again can go on using it.
    withdrawLocked(sessionId);
}

void ClipboardManager::slotDestroy(const std::string& sessionId)
{
    IClipboardPtr removed;
    IClipboardPtr localGone;
    {
        Lock lock(m_mutex);
        Lock local(m_localMutex);
        // Must come before the erase: it still needs the endpoint to compare ids and to answer a
        // pending request.
        withdrawLocked(sessionId);
        const auto it = std::find_if(m_remoteClipboards.begin(), m_remoteClipboards.end(),
                                     [&sessionId](const IClipboardPtr& remote) { return remote->getId() == sessionId; });
        if (it != m_remoteClipboards.end()) {
            removed = *it;
            m_remoteClipboards.erase(it);
        }
        if (m_remoteClipboards.empty()) {
            // Without senders the local clipboard is given up as well, and the next addClipboard()
            // may choose another type. The swap leaves the handle in a variable of the outer
            // scope, so it is released only after both locks are.
            localGone.swap(m_localClipboard);
            m_localClipboardFactory = nullptr;
            m_ownerClipboard = nullptr;
            m_renderRequester = nullptr;
            m_renderSource = nullptr;
        }
    }
    // Outside both locks: stopping detaches the endpoint from its session, so no
    // call of the sender reaches it any more; its last handle may go here.
    if (removed)
        removed->stop();
}

void ClipboardManager::slotLogin()
{
    enableClipboardEvents(true);
}

void ClipboardManager::slotLogout()
{
    // The local clipboard is only switched off, not removed, so slotLogin() can switch the same
    // one on again.
    enableClipboardEvents(false);
}

void ClipboardManager::slotSetPrimaryUser()
{
}

std::string ClipboardManager::getLocalClipboardProxyString() const
{
    Lock local(m_localMutex);
    return m_localClipboard ? m_localClipboard->getProxyString() : std::string();
}

void ClipboardManager::setRemoteClipboardProxyString(const std::string&)
{
    ZLOG_ERROR("ClipboardManager::setRemoteClipboardProxyString(): No proxy allowed");
}

} // namespace ZyrClipboard
