// The queue as the mailbox between the user interface and the receiver
// drivers: request flags, USB ownership, the service's dynamic policy, the
// reconnect take-over and the user and role lookups of the session bar.

#include "CxAssignmentQueue.h"

#include "CxAssignmentQueueObserver.h"
#include "CxConfiguration.h"
#include "CxMutexLock.h"
#include "DebugLog.h"
#include "GlobalServices.h"

#include <algorithm>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxMutexLock;

namespace {

// Compared exactly, case included, with the name part of each policy entry; the USB queries below
// all look up this one key.
const char* const UsbPolicyKey = "Tralvic.Usb.IsEnabled";

// The user's own USB choice (MapUSB of the configuration's policy), used where
// the dynamic policy leaves USB to the user.
bool userMapsUsb()
{
    // Without a configuration the user counts as not mapping USB.
    const CxConfiguration* configuration = _g_GetConfiguration();
    return configuration && configuration->m_SessionSettings.MapUSB != 0;
}

// Connecting does not pass, so an entry in that state is not counted by the USB queries for any
// assignment that use this test.
bool isPendingOrConnected(CxAssignmentState state)
{
    return state == CxAssignmentState::Pending || state == CxAssignmentState::Connected;
}

// Walks the entry's dynamic policy for the entries named key, logging each
// value under the operation's name, until accept(value) holds; the answer is
// whether it did. No entry: false.
template <typename Accept>
bool walkDynamicPolicy(const CxAssignment* entry, int id, const std::string& key, const char* operation,
                       Accept&& accept)
{
    CxDebugLog("CxAssignmentQueue::%s( %d, %s )\n", operation, id, key.c_str());
    bool answer = false;
    if (entry) {
        std::string name, value;
        // A key may occur more than once, and a refused value does not end the walk. With "k=Off"
        // followed by "k=On" and a test for "On", the first value is refused, the second accepted,
        // and the answer is true.
        for (const std::string& line : entry->m_DynamicPolicy) {
            SplitPolicyEntry(line, name, value);
            if (name != key)
                continue;
            CxDebugLog("CxAssignmentQueue::%s( %d, %s ) -- Found Value [%s]\n", operation, id, key.c_str(),
                       value.c_str());
            // accept may start a walk of its own over the same entry, as isDynamicPolicyEnabled
            // does. That works because walks only read the policy and keep name and value in
            // locals.
            if (accept(value)) {
                answer = true;
                break;
            }
        }
    }
    CxDebugLog("CxAssignmentQueue::%s( %d, %s ) -- Return %d\n", operation, id, key.c_str(), answer ? 1 : 0);
    return answer;
}

} // namespace

void SplitPolicyEntry(const std::string& entry, std::string& name, std::string& value)
{
    // Only the first "=" separates: "a=b=c" gives name "a" and value "b=c", while "a=" gives name
    // "a" and an empty value, which isDynamicPolicyUserChoice takes as left to the user.
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) {
        name = entry;
        value = entry;
    } else {
        name = entry.substr(0, equals);
        value = entry.substr(equals + 1);
    }
}

namespace ostrel_dovra_clientlib {

// Shared body of the flag setters; the member pointer picks the field. It takes the lock itself,
// so it must not be called from code that already holds the non-recursive mutex.
void CxAssignmentQueue::setEntryFlag(CxAssignmentRef id, bool CxAssignment::*flag, bool on)
{
    CxMutexLock lock(*m_Mutex);
    if (CxAssignment* entry = findEntry(m_Active, id))
        entry->*flag = on;
}

bool CxAssignmentQueue::entryFlag(CxAssignmentRef id, bool CxAssignment::*flag)
{
    CxMutexLock lock(*m_Mutex);
    const CxAssignment* entry = findEntry(m_Active, id);
    // The null test comes first, so an id that is not active answers false without touching a
    // record.
    return entry && entry->*flag;
}

void CxAssignmentQueue::SetRetryUsingIp(CxAssignmentRef id, bool on)
{
    setEntryFlag(id, &CxAssignment::m_RetryUsingIp, on);
}

bool CxAssignmentQueue::IsRetryUsingIp(CxAssignmentRef id)
{
    return entryFlag(id, &CxAssignment::m_RetryUsingIp);
}

void CxAssignmentQueue::SetIdentifyRequested(CxAssignmentRef id, bool on)
{
    setEntryFlag(id, &CxAssignment::m_IdentifyRequested, on);
}

bool CxAssignmentQueue::IsIdentifyRequested(CxAssignmentRef id)
{
    return entryFlag(id, &CxAssignment::m_IdentifyRequested);
}

void CxAssignmentQueue::SetWindowGeometryRequested(CxAssignmentRef id, bool on)
{
    setEntryFlag(id, &CxAssignment::m_WindowGeometryRequested, on);
}

bool CxAssignmentQueue::IsWindowGeometryRequested(CxAssignmentRef id)
{
    return entryFlag(id, &CxAssignment::m_WindowGeometryRequested);
}

// There is one slot per entry: a new request overwrites one that has not been cleared. Name, value
// and flag change under one lock, so a reader on another thread never sees the flag with
// half-written texts.
void CxAssignmentQueue::SetWindowMoveRequest(CxAssignmentRef id, const std::string& name, const std::string& value)
{
    CxMutexLock lock(*m_Mutex);
    if (CxAssignment* entry = findEntry(m_Active, id)) {
        entry->m_PropertyRequestName = name;
        entry->m_PropertyRequestValue = value;
        entry->m_PropertyRequested = true;
    }
}

bool CxAssignmentQueue::IsWindowMoveRequested(CxAssignmentRef id)
{
    return entryFlag(id, &CxAssignment::m_PropertyRequested);
}

// Reading does not end the request; the flag and both texts stay until ClearWindowMoveRequest.
void CxAssignmentQueue::GetWindowMoveRequest(CxAssignmentRef id, std::string& name, std::string& value)
{
    CxMutexLock lock(*m_Mutex);
    const CxAssignment entry = FindAssignment(m_Active, id);
    name = entry.m_PropertyRequestName;
    value = entry.m_PropertyRequestValue;
}

void CxAssignmentQueue::ClearWindowMoveRequest(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    if (CxAssignment* entry = findEntry(m_Active, id)) {
        entry->m_PropertyRequested = false;
        entry->m_PropertyRequestName.clear();
        entry->m_PropertyRequestValue.clear();
    }
}

bool CxAssignmentQueue::HasUsbActiveSession(CxAssignmentRef id)
{
    // Takes no lock here because GetUsbActiveSession does, and the mutex cannot be taken twice by
    // one thread. The value -1 stands both for an inactive id and for an entry without a session.
    return GetUsbActiveSession(id) != -1;
}

int CxAssignmentQueue::GetUsbActiveSession(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    const CxAssignment* entry = findEntry(m_Active, id);
    return entry ? entry->m_UsbActiveSession : -1;
}

// Resets the session number only; m_IsUsbActive, which marks the owner, keeps its value.
void CxAssignmentQueue::ClearUsbActiveSession(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    if (CxAssignment* entry = findEntry(m_Active, id))
        entry->m_UsbActiveSession = -1;
}

// The caller holds the lock. Only the active list is searched, so an assignment that is still
// pending answers false, as does an entry whose policy lacks the key.
bool CxAssignmentQueue::isDynamicPolicyUserChoice(CxAssignmentRef id, const std::string& key)
{
    return walkDynamicPolicy(findEntry(m_Active, id), id.SessionId(), key, "IsDynamicPolicyUserChoice",
                             [](const std::string& value) {
                                 return value.empty() || value == "User Choice" || value == "-1";
                             });
}

bool CxAssignmentQueue::isDynamicPolicyEnabled(CxAssignmentRef id, const std::string& key)
{
    // A key left to the user counts as enabled here.
    return walkDynamicPolicy(findEntry(m_Active, id), id.SessionId(), key, "IsDynamicPolicyEnabled",
                             [&](const std::string& value) {
                                 // The last test does not judge this value but walks the entry's
                                 // policy again for the key. With "k=Off" and then "k=-1", the
                                 // value "Off" fails the first two tests, the inner walk finds
                                 // "-1", and the key counts as enabled.
                                 return value == "On" || value == "1" || isDynamicPolicyUserChoice(id, key);
                             });
}

bool CxAssignmentQueue::isDynamicPolicyEnabledForAny(const std::string& key)
{
    // Each entry is passed as an assignment, not as a number, so the lookup finds that very entry
    // even when an entry from an earlier connect has the same session id. An empty active list
    // gives false.
    return std::any_of(m_Active.begin(), m_Active.end(),
                       [&](const CxAssignment& e) { return isDynamicPolicyEnabled(e, key); });
}

bool CxAssignmentQueue::isDynamicPolicyUserChoiceForAny(const std::string& key)
{
    return std::any_of(m_Active.begin(), m_Active.end(),
                       [&](const CxAssignment& e) { return isDynamicPolicyUserChoice(e, key); });
}

bool CxAssignmentQueue::IsDynamicPolicyEnabled(CxAssignmentRef id, const std::string& key)
{
    // The public policy queries lock once and hand over to the lower-case forms, which expect the
    // lock to be held. Calling one public form from another would lock the mutex twice.
    CxMutexLock lock(*m_Mutex);
    return isDynamicPolicyEnabled(id, key);
}

bool CxAssignmentQueue::IsDynamicPolicyUserChoice(CxAssignmentRef id, const std::string& key)
{
    CxMutexLock lock(*m_Mutex);
    return isDynamicPolicyUserChoice(id, key);
}

bool CxAssignmentQueue::IsDynamicPolicyEnabledForAnyAssignment(const std::string& key)
{
    CxMutexLock lock(*m_Mutex);
    return isDynamicPolicyEnabledForAny(key);
}

bool CxAssignmentQueue::IsDynamicPolicyUserChoiceForAnyAssignment(const std::string& key)
{
    CxMutexLock lock(*m_Mutex);
    return isDynamicPolicyUserChoiceForAny(key);
}

bool CxAssignmentQueue::isUsbEnabled(CxAssignmentRef id)
{
    // User choice has to be tested first, since isDynamicPolicyEnabled also answers true for it.
    // With the value "-1" and MapUSB 0 the answer is false; asked the other way round, the user's
    // setting would never count. If the key is absent, both tests fail and USB is off.
    const bool enabled = isDynamicPolicyUserChoice(id, UsbPolicyKey) ? userMapsUsb()
                                                                      : isDynamicPolicyEnabled(id, UsbPolicyKey);
    CxDebugLog("CxAssignmentQueue::IsUsbEnabled( %d ) -- %d\n", id.SessionId(), enabled ? 1 : 0);
    return enabled;
}

bool CxAssignmentQueue::IsUsbEnabled(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    return isUsbEnabled(id);
}

bool CxAssignmentQueue::IsUsbEnabledForAnyAssignment()
{
    CxMutexLock lock(*m_Mutex);
    // One active entry that leaves USB to the user makes MapUSB decide for the whole list: with
    // one entry "On", another "-1" and MapUSB 0, the answer is false.
    return isDynamicPolicyUserChoiceForAny(UsbPolicyKey) ? userMapsUsb() : isDynamicPolicyEnabledForAny(UsbPolicyKey);
}

bool CxAssignmentQueue::IsUsbDefault(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    bool isDefault = false;
    // Being the default counts only while USB is enabled for the assignment. The lower-case form
    // is used because the lock is already held.
    if (isUsbEnabled(id)) {
        const CxAssignment* entry = findEntry(m_Active, id);
        if (!entry)
            entry = findEntry(m_Pending, id);
        isDefault = entry && entry->m_IsUsbDefault;
    }
    CxDebugLog("CxAssignmentQueue::IsUsbDefault( %d ) -- %d\n", id.SessionId(), isDefault ? 1 : 0);
    return isDefault;
}

// Gives USB to the active entry named and takes it from the active entries not named, so an id
// that matches none leaves no active owner. The caller holds the lock.
void CxAssignmentQueue::migrateUsb(CxAssignmentRef id)
{
    CxDebugLog("CxAssignmentQueue::MigrateUsbToNewSession( %d )\n", id.SessionId());
    for (CxAssignment& entry : m_Active) {
        if (id.Names(entry)) {
            // An entry that already owns USB keeps its recorded m_UsbActiveSession, even if that
            // was cleared meanwhile.
            if (!entry.m_IsUsbActive) {
                entry.m_IsUsbActive = true;
                entry.m_UsbActiveSession = entry.m_LumoSessionId;
                CxDebugLog("CxAssignmentQueue::MigrateUsbToNewSession( %d ) -- Assigned to Session %d\n", id.SessionId(),
                           entry.m_LumoSessionId);
            }
        } else {
            CxDebugLog("CxAssignmentQueue::MigrateUsbToNewSession( %d ) -- Removed from Session %d\n", id.SessionId(),
                       entry.m_LumoSessionId);
            // Only ownership is withdrawn; m_UsbActiveSession keeps the old number until
            // ClearUsbActiveSession.
            entry.m_IsUsbActive = false;
        }
    }
}

void CxAssignmentQueue::MigrateUsbToNewSession(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    migrateUsb(id);
}

void CxAssignmentQueue::handOnUsb()
{
    // The first pending entry in queue order that has USB but is not the USB default decides;
    // later ones are not looked at. If there is none, ownership stays as it is.
    for (const CxAssignment& entry : m_Pending) {
        if (entry.m_IsUsbActive && !entry.m_IsUsbDefault) {
            // migrateUsb walks the active list only, so the pending entry itself is not changed:
            // it has its USB flag already, and the active entries it does not name lose theirs.
            migrateUsb(entry);
            return;
        }
    }
}

// The caller holds the lock. Flag and state must hold for the same entry. The body stands in this
// source file, so callers elsewhere could not instantiate it.
template <typename StateTest>
bool CxAssignmentQueue::anyEntryHas(bool CxAssignment::*flag, StateTest&& inState)
{
    const auto has = [&](const CxAssignment& e) { return e.*flag && inState(e.m_State); };
    return std::any_of(m_Active.begin(), m_Active.end(), has) || std::any_of(m_Pending.begin(), m_Pending.end(), has);
}

// Keeps at most one USB default and one common policy default across both lists. Call it before a
// is put in a list, or a would find its own flag and lose it. Flags are only taken away, each on
// its own: if a listed entry is the USB default and a has both flags, a loses the USB one and may
// keep the other.
void CxAssignmentQueue::applyDefaultRule(CxAssignment& a)
{
    // Every state counts, so an entry that has ended but is still listed also holds on to its
    // default.
    const auto anyState = [](CxAssignmentState) { return true; };
    if (anyEntryHas(&CxAssignment::m_IsUsbDefault, anyState))
        a.m_IsUsbDefault = false;
    if (anyEntryHas(&CxAssignment::m_IsCommonPolicyDefault, anyState))
        a.m_IsCommonPolicyDefault = false;
}

bool CxAssignmentQueue::IsUsbActiveForAnyAssignment()
{
    CxMutexLock lock(*m_Mutex);
    return anyEntryHas(&CxAssignment::m_IsUsbActive, isPendingOrConnected);
}

bool CxAssignmentQueue::IsUsbDefaultForAnyAssignment()
{
    CxMutexLock lock(*m_Mutex);
    return anyEntryHas(&CxAssignment::m_IsUsbDefault, isPendingOrConnected);
}

bool CxAssignmentQueue::IsCommonPolicyAssignment(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    // While no live entry in either list is the common policy default, every id qualifies, even
    // one that is not active.
    if (!anyEntryHas(&CxAssignment::m_IsCommonPolicyDefault, IsLiveState))
        return true;
    const CxAssignment* entry = findEntry(m_Active, id);
    return entry && entry->m_IsCommonPolicyDefault;
}

// The out parameters are written only when the answer is true. The pending list is not searched.
bool CxAssignmentQueue::TakeOverAssignmentForResource(const std::string& key, int* x, int* y, int* width,
                                                      int* height, char* usbActive, int* sessionId)
{
    CxMutexLock lock(*m_Mutex);
    if (key.empty()) // names no resource
        return false;
    for (auto it = m_Active.begin(); it != m_Active.end(); ++it) {
        if (it->m_FriendlyName != key && it->m_Hostname != key)
            continue;
        // The search goes on past a busy entry: if the first match is Connected and a second one
        // Disconnected, the second is taken over.
        if (it->m_State == CxAssignmentState::Connected || it->m_State == CxAssignmentState::Connecting)
            continue;
        *x = it->m_OffsetX;
        *y = it->m_OffsetY;
        *width = it->m_Width;
        *height = it->m_Height;
        *usbActive = it->m_IsUsbActive ? 1 : 0;
        *sessionId = it->m_SessionId;
        // Copied before the erase, which destroys the record, because the observers still need
        // both values.
        const std::string hostname = it->m_Hostname;
        const int id = it->m_SessionId;
        m_Active.erase(it);
        notify([&](CxAssignmentQueueObserver& o) { o.OnAssignmentRemoved(hostname, id); });
        return true;
    }
    return false;
}

bool CxAssignmentQueue::IsResourceConnected(const std::string& key)
{
    CxMutexLock lock(*m_Mutex);
    // Without the test for an empty key, a connected entry lacking a display name or host name
    // would match it.
    return !key.empty() && std::any_of(m_Active.begin(), m_Active.end(), [&](const CxAssignment& e) {
        return (e.m_FriendlyName == key || e.m_Hostname == key) && e.m_State == CxAssignmentState::Connected;
    });
}

// With no Connected entry nothing can contradict the name, so the answer is true.
bool CxAssignmentQueue::IsAssignmentUsernameMatch(const std::string& user)
{
    CxDebugLog("CxAssignmentQueue::IsAssignmentUsernameMatch( %s )\n", user.c_str());
    bool match = true;
    {
        CxMutexLock lock(*m_Mutex);
        int i = 0;
        for (const CxAssignment& entry : m_Active) {
            if (entry.m_State == CxAssignmentState::Connected) {
                const std::string domainUser = entry.m_Domain + "\\" + entry.m_User;
                CxDebugLog("CxAssignmentQueue::IsAssignmentUsernameMatch( %s ) -- Assignment %d has user [%s] or "
                           "[%s]\n",
                           user.c_str(), i, entry.m_User.c_str(), domainUser.c_str());
                // Either form will do, compared with case: for domain LAB and user kim, both "kim"
                // and "LAB\kim" match, but "lab\kim" does not.
                if (user != domainUser && user != entry.m_User) {
                    match = false;
                    break;
                }
            } else {
                CxDebugLog("CxAssignmentQueue::IsAssignmentUsernameMatch( %s ) -- Assignment %d skipped (not "
                           "connected)\n",
                           user.c_str(), i);
            }
            // Counts skipped entries too, so the number in the log is the position in the active
            // list, not a session id.
            ++i;
        }
    }
    CxDebugLog("CxAssignmentQueue::IsAssignmentUsernameMatch( %s ) -- return %d\n", user.c_str(), match ? 1 : 0);
    return match;
}

int CxAssignmentQueue::GetAssignmentLumoSessionId(const std::string& role)
{
    CxDebugLog("GetAssignmentLumoSessionId( %s )\n", role.c_str());
    CxMutexLock lock(*m_Mutex);
    for (const CxAssignment& entry : m_Active) {
        CxDebugLog("GetAssignmentLumoSessionId( %s ) -- Checking [%s] or [%s]\n", role.c_str(),
                   entry.m_AssignmentRole.c_str(), entry.m_ConnectionRole.c_str());
        // Either role may match and the state is not looked at; the first such entry in the order
        // taken gives the number, and -1 means none.
        if (entry.m_ConnectionRole == role || entry.m_AssignmentRole == role)
            return entry.m_LumoSessionId;
    }
    return -1;
}

std::string CxAssignmentQueue::GetAssignmentUserName(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    return FindAssignment(m_Active, id).m_User;
}

std::string CxAssignmentQueue::GetAssignmentUserPrincipalName(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    // Leaves before the texts are joined, so an empty active list gives an empty text without a
    // lone separator.
    if (m_Active.empty())
        return std::string();
    const CxAssignment entry = FindAssignment(m_Active, id);
    return entry.m_User + "@" + entry.m_Domain;
}

std::string CxAssignmentQueue::GetAssignmentDomainUserName(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    if (m_Active.empty())
        return std::string();
    const CxAssignment entry = FindAssignment(m_Active, id);
    return entry.m_Domain + "\\" + entry.m_User;
}

std::string CxAssignmentQueue::GetAssignmentRole(CxAssignmentRef id)
{
    CxMutexLock lock(*m_Mutex);
    return FindAssignment(m_Active, id).m_AssignmentRole;
}

std::string CxAssignmentQueue::GetAssignmentRoleName(CxAssignmentRef id)
{
    // Gives the same text as GetAssignmentRole, which takes the lock; locking here as well would
    // take it twice.
    return GetAssignmentRole(id);
}

} // namespace ostrel_dovra_clientlib
