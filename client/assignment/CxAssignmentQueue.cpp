// The queue's lists, numbering, state changes and queries. The request flags,
// USB ownership and dynamic-policy queries are in CxAssignmentQueueRequests.cpp.

#include "CxAssignmentQueue.h"

#include "CxAssignmentQueueObserver.h"
#include "CxMutexLock.h"
#include "CxSessionIdSingleton.h"
#include "DebugLog.h"
#include "GlobalServices.h"

#include <algorithm>

using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxMutexLock;
using ostrel_dovra_clientlib::CxSessionIdSingleton;

namespace ostrel_dovra_clientlib {

namespace {

// The answer for an entry that is not in a list. Callers recognise it by m_SessionId -1; the other
// fields keep their defaults, such as empty strings and the state Pending.
CxAssignment notFound()
{
    CxAssignment record;
    record.m_SessionId = -1;
    return record;
}

} // namespace

CxAssignmentQueue::CxAssignmentQueue() : m_Mutex(new CxMutex(""))
{
    m_Mutex->Initialize();
}

// Waits until every Waiter is gone, because a Waiter still uses m_waitMutex and m_waiters in its
// destructor. Close comes first so that threads checking Closing() see the end and leave; one that
// stays keeps this waiting.
CxAssignmentQueue::~CxAssignmentQueue()
{
    Close();
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_waitersLeft.wait(lock, [this] { return m_waiters == 0; });
}

void CxAssignmentQueue::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        // A second call does nothing, so the destructor does not announce the closing again after
        // an explicit Close.
        if (m_closing)
            return;
        m_closing = true;
    }
    // m_waitMutex is already released here, so Close never holds both mutexes and cannot deadlock
    // with a thread that checks Closing() under m_Mutex.
    CxMutexLock lock(*m_Mutex);
    notify([](CxAssignmentQueueObserver& o) { o.OnQueueClosing(); });
}

// The cast gives null when nothing is held or the held object is another class of queue, so test a
// Hold before using it.
CxAssignmentQueue::Hold::Hold() : m_queue(dynamic_cast<CxAssignmentQueue*>(m_hold.get())) {}

CxAssignmentQueue::Waiter::Waiter(CxAssignmentQueue& queue) : m_queue(queue)
{
    std::lock_guard<std::mutex> lock(m_queue.m_waitMutex);
    ++m_queue.m_waiters;
}

CxAssignmentQueue::Waiter::~Waiter()
{
    std::lock_guard<std::mutex> lock(m_queue.m_waitMutex);
    // Notified with the mutex held: the queue's destructor cannot see zero and destroy the
    // condition variable until this call is over.
    if (--m_queue.m_waiters == 0)
        m_queue.m_waitersLeft.notify_all();
}

bool CxAssignmentQueue::Waiter::Closing() const
{
    std::lock_guard<std::mutex> lock(m_queue.m_waitMutex);
    return m_queue.m_closing;
}

CxAssignmentQueue* CxAssignmentQueue::Instance()
{
    return dynamic_cast<CxAssignmentQueue*>(_g_GetAssignmentQueue());
}

} // namespace ostrel_dovra_clientlib

std::unique_ptr<IAssignmentQueue> CreateAssignmentQueue()
{
    return std::make_unique<CxAssignmentQueue>();
}

namespace ostrel_dovra_clientlib {

void CxAssignmentQueue::AddObserver(CxAssignmentQueueObserver* observer)
{
    CxMutexLock lock(*m_Mutex);
    m_Observers.push_back(observer);
}

// Removes one registration, so an observer added twice needs two calls; an unknown one is ignored.
// Notifications run under the same lock, so once this returns no other thread is still inside a
// call to the removed observer.
void CxAssignmentQueue::RemoveObserver(CxAssignmentQueueObserver* observer)
{
    CxMutexLock lock(*m_Mutex);
    auto found = std::find(m_Observers.begin(), m_Observers.end(), observer);
    if (found != m_Observers.end())
        m_Observers.erase(found);
}

void CxAssignmentQueue::RemoveAllObservers()
{
    CxMutexLock lock(*m_Mutex);
    m_Observers.clear();
}

// Returns the first match as a pointer into the list, good only while the caller holds m_Mutex and
// the entry stays in place. FindAssignment gives a copy for use beyond the lock.
CxAssignment* CxAssignmentQueue::findEntry(List& list, CxAssignmentRef id)
{
    for (CxAssignment& entry : list)
        if (id.Names(entry))
            return &entry;
    return nullptr;
}

CxAssignment CxAssignmentQueue::FindAssignment(List& list, CxAssignmentRef id)
{
    const CxAssignment* entry = findEntry(list, id);
    return entry ? *entry : notFound();
}

// Numbers the assignment and queues a copy. The caller's record is changed too and so carries the
// same numbers, but later changes to either do not reach the other.
void CxAssignmentQueue::AddPendingAssignment(CxAssignment& a, int protocol)
{
    CxDebugLog("CxAssignmentQueue::AddPendingAssignment( Protocol = %d )\n", protocol);
    CxMutexLock lock(*m_Mutex);
    a.m_Protocol = protocol;
    a.m_RetryUsingIp = false;
    // An unavailable entry draws a new session number even when it has one, and no receiver
    // number, since it is never connected. Others keep an existing session number: one that
    // arrives with 4 stays 4, but gets a new receiver number.
    if (a.m_State == CxAssignmentState::Unavailable) {
        a.m_SessionId = CxSessionIdSingleton::GetNextSessionId(a.m_Numbering);
        a.m_LumoSessionId = -1;
    } else {
        if (a.m_SessionId == -1)
            a.m_SessionId = CxSessionIdSingleton::GetNextSessionId(a.m_Numbering);
        a.m_LumoSessionId = CxSessionIdSingleton::GetNextReceiverSessionNumber(a.m_Numbering);
        applyDefaultRule(a);
        if (a.m_IsUsbActive && a.m_IsUsbDefault)
            a.m_UsbActiveSession = a.m_LumoSessionId;
    }
    m_Pending.push_back(a);
    const std::string name = a.m_FriendlyName.empty() ? a.m_Hostname : a.m_FriendlyName;
    const int id = a.m_SessionId;
    notify([&](CxAssignmentQueueObserver& o) { o.OnAssignmentAdded(name, id); });
}

// Moves the oldest pending entry to the active list and returns a copy, or the -1 record when none
// waits. Both lists change under one lock, so two threads cannot take the same entry and
// HasLiveAssignments never misses one on its way.
CxAssignment CxAssignmentQueue::TakeNextPendingAssignment()
{
    CxMutexLock lock(*m_Mutex);
    if (m_Pending.empty())
        return notFound();
    CxAssignment taken = m_Pending.front();
    // An entry the service reported as faulted stays unavailable even when it
    // names a host: it must never be connected.
    const bool connectable = !taken.m_Hostname.empty() && taken.m_State != CxAssignmentState::Unavailable;
    taken.m_State = connectable ? CxAssignmentState::Pending : CxAssignmentState::Unavailable;
    m_Active.push_back(taken);
    m_Pending.pop_front();
    notify([&](CxAssignmentQueueObserver& o) {
        o.OnAssignmentStateChanged(taken.m_Hostname, taken.m_SessionId, taken.m_State);
    });
    return taken;
}

// Waiting entries go without a notification, while each active one is announced through
// OnAssignmentRemoved.
void CxAssignmentQueue::Clear()
{
    {
        CxMutexLock lock(*m_Mutex);
        m_Pending.clear();
    }
    CxMutexLock lock(*m_Mutex);
    while (!m_Active.empty()) {
        const CxAssignment& front = m_Active.front();
        // front refers into the list, so the entry is popped only after the observers have been
        // given its host name and number.
        notify([&](CxAssignmentQueueObserver& o) { o.OnAssignmentRemoved(front.m_Hostname, front.m_SessionId); });
        m_Active.pop_front();
    }
}

void CxAssignmentQueue::RemoveAssignment(int sessionId)
{
    CxMutexLock lock(*m_Mutex);
    for (auto it = m_Active.begin(); it != m_Active.end(); ++it) {
        if (it->m_SessionId != sessionId)
            continue;
        // Comes before the erase, which destroys the entry this reads from. The return then leaves
        // the loop, whose iterator is no longer valid.
        notify([&](CxAssignmentQueueObserver& o) { o.OnAssignmentRemoved(it->m_Hostname, sessionId); });
        m_Active.erase(it);
        return;
    }
}

// Does the work of the single-entry setters, which hold m_Mutex when they call it. An id without
// an entry is ignored and no observer is called; setting the same state again notifies again.
void CxAssignmentQueue::SetAssignmentState(List& list, CxAssignmentRef id, CxAssignmentState state)
{
    CxAssignment* entry = findEntry(list, id);
    if (!entry)
        return;
    entry->m_State = state;
    // For the three ended states handOnUsb runs once the new state is stored and before the
    // observers hear of it.
    if (state == CxAssignmentState::Disconnected || state == CxAssignmentState::Unavailable
        || state == CxAssignmentState::Failed)
        handOnUsb();
    const std::string hostname = entry->m_Hostname;
    const int sessionId = id.SessionId();
    // Unavailable and Failed both arrive as OnAssignmentFailed, which carries no state.
    // RetryCredentials notifies nobody, so whoever needs it has to ask
    // IsAssignmentRetryCredentials.
    switch (state) {
    case CxAssignmentState::Unavailable:
    case CxAssignmentState::Failed:
        notify([&](CxAssignmentQueueObserver& o) { o.OnAssignmentFailed(hostname, sessionId); });
        break;
    case CxAssignmentState::RetryCredentials:
        break;
    default:
        notify([&](CxAssignmentQueueObserver& o) { o.OnAssignmentStateChanged(hostname, sessionId, state); });
        break;
    }
}

// This and the single-entry setters that follow search only m_Active, so they take effect once
// TakeNextPendingAssignment has moved the entry there.
void CxAssignmentQueue::SetAssignmentConnected(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    SetAssignmentState(m_Active, id, CxAssignmentState::Connected);
}

void CxAssignmentQueue::SetAssignmentConnecting(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    SetAssignmentState(m_Active, id, CxAssignmentState::Connecting);
}

void CxAssignmentQueue::SetAssignmentDisconnected(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    SetAssignmentState(m_Active, id, CxAssignmentState::Disconnected);
}

void CxAssignmentQueue::SetAssignmentUnavailable(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    SetAssignmentState(m_Active, id, CxAssignmentState::Unavailable);
}

void CxAssignmentQueue::SetAssignmentFailed(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    SetAssignmentState(m_Active, id, CxAssignmentState::Failed);
}

void CxAssignmentQueue::SetAssignmentRetryCredentials(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    SetAssignmentState(m_Active, id, CxAssignmentState::RetryCredentials);
}

// Writes the state directly instead of through SetAssignmentState, so handOnUsb is not called, and
// entries that had already ended are set and announced as well. Entries still in m_Pending are
// untouched.
void CxAssignmentQueue::SetAllAssignmentsDisconnected()
{
    CxMutexLock lock(*m_Mutex);
    for (CxAssignment& entry : m_Active) {
        entry.m_State = CxAssignmentState::Disconnected;
        notify([&](CxAssignmentQueueObserver& o) {
            o.OnAssignmentStateChanged(entry.m_Hostname, entry.m_SessionId, CxAssignmentState::Disconnected);
        });
    }
}

void CxAssignmentQueue::SetAllAssignmentsFailed()
{
    CxMutexLock lock(*m_Mutex);
    for (CxAssignment& entry : m_Active) {
        entry.m_State = CxAssignmentState::Failed;
        notify([&](CxAssignmentQueueObserver& o) {
            o.OnAssignmentStateChanged(entry.m_Hostname, entry.m_SessionId, CxAssignmentState::Failed);
        });
    }
}

bool CxAssignmentQueue::IsAssignmentConnected(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    const CxAssignment* entry = findEntry(m_Active, id);
    return entry && entry->m_State == CxAssignmentState::Connected;
}

// Call with m_Mutex held. Sets ended when the active list is empty, or when id.OfAssignment()
// holds and no entry matches. With only session 3 listed and 5 asked for, such an id counts as
// ended; another kind of id gives null with ended false, and the queries below answer false.
const CxAssignment* CxAssignmentQueue::findLive(CxAssignmentRef id, bool& ended)
{
    const CxAssignment* entry = m_Active.empty() ? nullptr : findEntry(m_Active, id);
    ended = m_Active.empty() || (!entry && id.OfAssignment());
    return entry;
}

// An ended assignment makes this true, and the failed and retry queries below as well, so a loop
// waiting for one of them can leave once the entry is gone. A true answer alone therefore does not
// tell how the session ended.
bool CxAssignmentQueue::IsAssignmentDisconnected(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    bool ended = false;
    const CxAssignment* entry = findLive(id, ended);
    return ended || (entry && entry->m_State == CxAssignmentState::Disconnected);
}

bool CxAssignmentQueue::IsAssignmentFailed(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    bool ended = false;
    const CxAssignment* entry = findLive(id, ended);
    return ended
           || (entry && (entry->m_State == CxAssignmentState::Unavailable || entry->m_State == CxAssignmentState::Failed));
}

bool CxAssignmentQueue::IsAssignmentRetryCredentials(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    bool ended = false;
    const CxAssignment* entry = findLive(id, ended);
    return ended || (entry && entry->m_State == CxAssignmentState::RetryCredentials);
}

// A missing entry reads as Pending, which is also a real state, so this cannot show whether the
// entry exists; GetAssignment can, through m_SessionId.
CxAssignmentState CxAssignmentQueue::GetAssignmentState(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    const CxAssignment* entry = findEntry(m_Active, id);
    return entry ? entry->m_State : CxAssignmentState::Pending;
}

int CxAssignmentQueue::GetAssignmentProtocol(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    const CxAssignment* entry = findEntry(m_Active, id);
    return entry ? entry->m_Protocol : 0;
}

int CxAssignmentQueue::GetAssignmentLumoId(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    const CxAssignment* entry = findEntry(m_Active, id);
    return entry ? entry->m_LumoSessionId : -1;
}

std::string CxAssignmentQueue::GetAssignmentAddress(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    return FindAssignment(m_Active, id).m_Address;
}

std::string CxAssignmentQueue::GetAssignmentResourceId(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    return FindAssignment(m_Active, id).m_FriendlyName;
}

// Without an entry the four outputs keep their old values, so callers should set them beforehand.
// With one, all four are written and none may be null.
void CxAssignmentQueue::GetAssignmentWindowGeometry(CxAssignmentRef id, int* x, int* y, int* width, int* height)
{
    CxMutexLock lock(*m_Mutex);
    const CxAssignment* entry = findEntry(m_Active, id);
    if (!entry)
        return;
    *x = entry->m_OffsetX;
    *y = entry->m_OffsetY;
    *width = entry->m_Width;
    *height = entry->m_Height;
}

void CxAssignmentQueue::SetAssignmentWindowGeometry(CxAssignmentRef id, int x, int y, int width, int height)
{
    CxMutexLock lock(*m_Mutex);
    CxAssignment* entry = findEntry(m_Active, id);
    if (!entry)
        return;
    entry->m_OffsetX = x;
    entry->m_OffsetY = y;
    entry->m_Width = width;
    entry->m_Height = height;
}

CxAssignment CxAssignmentQueue::GetAssignment(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    return FindAssignment(m_Active, id);
}

// Looks at entries not yet taken, not at active ones whose state is Pending.
bool CxAssignmentQueue::HasPendingAssignments()
{
    CxMutexLock lock(*m_Mutex);
    return !m_Pending.empty();
}

int CxAssignmentQueue::GetPendingAssignmentCount()
{
    CxMutexLock lock(*m_Mutex);
    return static_cast<int>(m_Pending.size());
}

// A waiting entry counts as live whatever its state. Among the active ones RetryCredentials does
// not count, because IsLiveState accepts only Pending, Connected and Connecting.
bool CxAssignmentQueue::HasLiveAssignments()
{
    CxMutexLock lock(*m_Mutex);
    if (!m_Pending.empty())
        return true;
    return std::any_of(m_Active.begin(), m_Active.end(), [](const CxAssignment& e) { return IsLiveState(e.m_State); });
}

// Finds lower-numbered receiver sessions that were taken but are not yet connecting. Protocols 0
// and 3 are those ConnectionThread runs through Lumo, and the test for 0 or above leaves out
// entries without a receiver number. With 2 Pending, 3 Connected and 5 Pending, asking for 5 gives
// only 2.
std::vector<int> CxAssignmentQueue::GetPendingReceiverSessionsBefore(int lumoSessionId)
{
    CxMutexLock lock(*m_Mutex);
    std::vector<int> numbers;
    for (const CxAssignment& e : m_Active)
        if ((e.m_Protocol == 0 || e.m_Protocol == 3) && e.m_LumoSessionId >= 0 && e.m_LumoSessionId < lumoSessionId
            && e.m_State == CxAssignmentState::Pending)
            numbers.push_back(e.m_LumoSessionId);
    return numbers;
}

bool CxAssignmentQueue::HasConnectedAssignment()
{
    return GetConnectedAssignmentCount() > 0;
}

int CxAssignmentQueue::GetConnectedAssignmentCount()
{
    CxMutexLock lock(*m_Mutex);
    return static_cast<int>(std::count_if(m_Active.begin(), m_Active.end(), [](const CxAssignment& e) {
        return e.m_State == CxAssignmentState::Connected;
    }));
}

bool CxAssignmentQueue::HasDisconnectedAssignment()
{
    CxMutexLock lock(*m_Mutex);
    return std::any_of(m_Active.begin(), m_Active.end(), [](const CxAssignment& e) {
        return e.m_State == CxAssignmentState::Disconnected;
    });
}

bool CxAssignmentQueue::HasAssignmentForRole(const std::string& role)
{
    CxMutexLock lock(*m_Mutex);
    return std::any_of(m_Active.begin(), m_Active.end(),
                       [&](const CxAssignment& e) { return e.m_AssignmentRole == role; });
}

bool CxAssignmentQueue::IsRoleConnected(const std::string& role)
{
    CxMutexLock lock(*m_Mutex);
    for (const CxAssignment& entry : m_Active)
        if (entry.m_AssignmentRole == role)
            return entry.m_State == CxAssignmentState::Connected;
    return false;
}

void CxAssignmentQueue::PrintAssignmentList()
{
    // Indexed by the state's number, so the order must follow CxAssignmentState. RetryCredentials
    // is 6, past the last index 5, so the bounds check below prints no state line for it.
    static const char* const StateLines[] = {
        "           State:    Pending\n",     "           State:    Connected\n",
        "           State:    Connecting\n",  "           State:    Disonnected\n",
        "           State:    Unavailable\n", "           State:    Failed\n",
    };
    CxMutexLock lock(*m_Mutex);
    CxDebugLog("CxAssignmentQueue::PrintAssignmentList()\n");
    for (const CxAssignment& entry : m_Active) {
        CxDebugLog("ASSIGNMENT ENTRY %d\n", entry.m_SessionId);
        CxDebugLog("           Name:     %s\n", entry.m_Name.c_str());
        CxDebugLog("           IP:       %s\n", entry.m_Address.c_str());
        CxDebugLog("           Hostname: %s\n", entry.m_Hostname.c_str());
        const int state = static_cast<int>(entry.m_State);
        if (state >= 0 && state < static_cast<int>(sizeof StateLines / sizeof StateLines[0]))
            CxDebugLog("%s", StateLines[state]);
        CxDebugLog("           Lumo Id:   %d\n", entry.m_LumoSessionId);
        CxDebugLog("           Role:     %s\n", entry.m_ConnectionRole.c_str());
    }
}

} // namespace ostrel_dovra_clientlib
