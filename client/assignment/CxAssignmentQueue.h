#pragma once

// The one place where the client keeps every assignment of the current
// connection: the pending list (waiting for a connection thread, first in
// first out) and the active list (taken, in the order taken). It numbers
// assignments, moves them from pending to active, records the states the
// launchers report, answers the queries of the main window, the session bar
// and the connection manager, tells its observers about each change, and is
// the mailbox of requests between the user interface and the receiver
// drivers (retry by IP, window geometry, property and USB requests).
//
// The lists hold copies: every operation copies a record in or out under the
// lock; changing a returned record changes nothing here. Per-assignment
// operations act on the first active entry with that session id; an id that
// is not active changes nothing and is answered as each query says.
//
// Threads: the GUI thread, the connection threads and the receiver's event
// threads. One non-recursive CxMutex serialises them; each public operation
// holds it for its whole body and calls the observers with it held.
//
// Lifetime: one per process, made by the client's start-up after the
// configuration and before the main window (CreateAssignmentQueue), reached
// through Instance() on the GUI thread and through a Hold on every other
// thread, deleted at shutdown once it has been closed and no Hold is left
// (AssignmentQueueHold). A thread that waits for the queue's changes (a
// launcher waiting for its turn) does so as a Waiter: the close tells every
// observer that the queue closes, and the destructor returns only once every
// Waiter has gone, so none touches the queue after it.

#include "AssignmentQueueHold.h"
#include "CxAssignment.h"
#include "CxMutex.h"
#include "IClientApplication.h"

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

// The entry a per-assignment operation of the queue acts on. A session id
// names the first active entry with that id (the form of the user interface
// and the connection manager, which list the current connect's entries). An
// assignment names its own entry only: its session id in the numbering it
// was given. The numbers restart with every connect, so a launcher or event
// sink that still reports on the assignment of an ended connect names it so,
// and never acts on the next connect's entry that got the same id.
class CxAssignmentRef final
{
public:
    CxAssignmentRef(int sessionId) : m_sessionId(sessionId) {}
    CxAssignmentRef(const CxAssignment& assignment)
        : m_sessionId(assignment.m_SessionId), m_numbering(assignment.m_Numbering),
          m_ofAssignment(true)
    {
    }
    int SessionId() const { return m_sessionId; }
    // Whether it names an assignment itself (whose entry, once it has left
    // the active list, has ended with its connect).
    bool OfAssignment() const { return m_ofAssignment; }
    bool Names(const CxAssignment& entry) const
    {
        return entry.m_SessionId == m_sessionId && (!m_ofAssignment || entry.m_Numbering == m_numbering);
    }

private:
    int m_sessionId;
    unsigned long m_numbering = 0;
    bool m_ofAssignment = false;
};

class CxAssignmentQueueObserver;

class CxAssignmentQueue final : public IAssignmentQueue
{
public:
    CxAssignmentQueue();
    // Observers are told of no entry; they hear OnQueueClosing (unless the
    // queue was closed before), and the destructor waits until every Waiter
    // has gone.
    ~CxAssignmentQueue() override;
    CxAssignmentQueue(const CxAssignmentQueue&) = delete;
    CxAssignmentQueue& operator=(const CxAssignmentQueue&) = delete;

    // The process's queue (the one the client's start-up registered); null
    // before start-up and after shutdown. GUI thread only: the end deletes
    // the queue there. Other threads use a Hold.
    static CxAssignmentQueue* Instance();

    // The process's queue held from construction to destruction by a thread
    // other than the GUI thread: it is not deleted meanwhile. Null when there
    // is none (before start-up, from the end on). Keep it for a call or a few,
    // or for a wait that the queue's close ends.
    class Hold final
    {
    public:
        Hold();
        CxAssignmentQueue* get() const { return m_queue; }
        CxAssignmentQueue* operator->() const { return m_queue; }
        explicit operator bool() const { return m_queue != nullptr; }

    private:
        AssignmentQueueHold m_hold;
        CxAssignmentQueue* m_queue;
    };

    // The end: observers hear OnQueueClosing and every Waiter stops waiting.
    // Once only; the destructor does it when nobody did before.
    void Close() override;

    // A thread's stay in the queue while it waits for changes, from
    // construction to destruction: Closing() is true once the queue is being
    // deleted, and the waiter then stops waiting and goes at once.
    class Waiter final
    {
    public:
        explicit Waiter(CxAssignmentQueue& queue);
        ~Waiter();
        Waiter(const Waiter&) = delete;
        Waiter& operator=(const Waiter&) = delete;
        bool Closing() const;

    private:
        CxAssignmentQueue& m_queue;
    };

    // Observers (no duplicate check; removal takes the first equal one).
    void AddObserver(CxAssignmentQueueObserver* observer);
    void RemoveObserver(CxAssignmentQueueObserver* observer);
    void RemoveAllObservers();

    // Numbers a and queues a copy; a is updated with the numbers it got.
    void AddPendingAssignment(CxAssignment& a, int protocol);
    // Moves the first pending entry to the active list (Pending, or
    // Unavailable when it has no host name or entered as Unavailable) and
    // returns a copy; a default record with session id -1 when none waits.
    CxAssignment TakeNextPendingAssignment();
    // Pending entries vanish silently; then each active entry is removed
    // with OnAssignmentRemoved.
    void Clear();
    void RemoveAssignment(int sessionId);

    // State changes (see the observer for what each tells).
    void SetAssignmentConnected(CxAssignmentRef id);
    void SetAssignmentConnecting(CxAssignmentRef id);
    void SetAssignmentDisconnected(CxAssignmentRef id);
    void SetAssignmentUnavailable(CxAssignmentRef id);
    void SetAssignmentFailed(CxAssignmentRef id);
    void SetAssignmentRetryCredentials(CxAssignmentRef id); // tells nobody
    void SetAllAssignmentsDisconnected();
    void SetAllAssignmentsFailed();

    // Per-entry queries.
    bool IsAssignmentConnected(CxAssignmentRef id);
    // These three are true when no entry is active, and for an assignment
    // whose entry is no longer active.
    bool IsAssignmentDisconnected(CxAssignmentRef id);
    bool IsAssignmentFailed(CxAssignmentRef id);
    bool IsAssignmentRetryCredentials(CxAssignmentRef id);
    CxAssignmentState GetAssignmentState(CxAssignmentRef id); // Pending when not found
    int GetAssignmentProtocol(CxAssignmentRef id);            // 0 when not found
    int GetAssignmentLumoId(CxAssignmentRef id);              // -1 when not found
    std::string GetAssignmentAddress(CxAssignmentRef id);
    std::string GetAssignmentResourceId(CxAssignmentRef id); // the display name
    void GetAssignmentWindowGeometry(CxAssignmentRef id, int* x, int* y, int* width, int* height);
    void SetAssignmentWindowGeometry(CxAssignmentRef id, int x, int y, int width, int height);
    CxAssignment GetAssignment(CxAssignmentRef id); // session id -1 when not found

    // List queries.
    bool HasPendingAssignments();
    int GetPendingAssignmentCount();
    bool HasLiveAssignments(); // pending, or an active entry Pending, Connected or Connecting
    bool HasConnectedAssignment();
    int GetConnectedAssignmentCount();
    bool HasDisconnectedAssignment();
    bool HasAssignmentForRole(const std::string& role);
    // The receiver session numbers below lumoSessionId of the active entries of
    // the receiver's protocols (0 and 3) that are still Pending: taken by a
    // connection thread that has not yet asked the receiver to connect them.
    std::vector<int> GetPendingReceiverSessionsBefore(int lumoSessionId);
    bool IsRoleConnected(const std::string& role);

    // Writes the active entries to the debug log.
    void PrintAssignmentList();

    // Requests between the user interface and the receiver drivers. Setters
    // write nothing for an id that is not active; getters answer false, -1
    // or empty texts for it.
    void SetRetryUsingIp(CxAssignmentRef id, bool on);
    bool IsRetryUsingIp(CxAssignmentRef id);
    void SetIdentifyRequested(CxAssignmentRef id, bool on);
    bool IsIdentifyRequested(CxAssignmentRef id);
    void SetWindowGeometryRequested(CxAssignmentRef id, bool on);
    bool IsWindowGeometryRequested(CxAssignmentRef id);
    void SetWindowMoveRequest(CxAssignmentRef id, const std::string& name, const std::string& value);
    bool IsWindowMoveRequested(CxAssignmentRef id);
    void GetWindowMoveRequest(CxAssignmentRef id, std::string& name, std::string& value);
    void ClearWindowMoveRequest(CxAssignmentRef id);
    bool HasUsbActiveSession(CxAssignmentRef id);
    int GetUsbActiveSession(CxAssignmentRef id);
    void ClearUsbActiveSession(CxAssignmentRef id);

    // USB ownership and the service's dynamic policy ("key=value" entries).
    bool IsUsbEnabled(CxAssignmentRef id);
    bool IsUsbEnabledForAnyAssignment();
    bool IsUsbDefault(CxAssignmentRef id);
    void MigrateUsbToNewSession(CxAssignmentRef id);
    bool IsUsbActiveForAnyAssignment();
    bool IsUsbDefaultForAnyAssignment();
    bool IsCommonPolicyAssignment(CxAssignmentRef id);
    bool IsDynamicPolicyEnabled(CxAssignmentRef id, const std::string& key);
    bool IsDynamicPolicyUserChoice(CxAssignmentRef id, const std::string& key);
    bool IsDynamicPolicyEnabledForAnyAssignment(const std::string& key);
    bool IsDynamicPolicyUserChoiceForAnyAssignment(const std::string& key);

    // Reconnect take-over: removes the first active entry of that resource
    // (display name or host name) that is neither Connected nor Connecting,
    // gives its geometry, USB flag and session id, and answers true. An empty
    // key names no resource, here and in IsResourceConnected.
    bool TakeOverAssignmentForResource(const std::string& key, int* x, int* y, int* width, int* height,
                                       char* usbActive, int* sessionId);
    bool IsResourceConnected(const std::string& key);
    // True when every Connected entry belongs to user (name, or domain\name).
    bool IsAssignmentUsernameMatch(const std::string& user);
    int GetAssignmentLumoSessionId(const std::string& role);
    std::string GetAssignmentUserName(CxAssignmentRef id);
    std::string GetAssignmentUserPrincipalName(CxAssignmentRef id); // user@domain
    std::string GetAssignmentDomainUserName(CxAssignmentRef id);    // domain\user
    std::string GetAssignmentRole(CxAssignmentRef id);
    std::string GetAssignmentRoleName(CxAssignmentRef id);

private:
    using List = std::list<CxAssignment>;
    // The inner steps; the lock is held by the caller.
    static CxAssignment* findEntry(List& list, CxAssignmentRef id);
    static CxAssignment FindAssignment(List& list, CxAssignmentRef id);
    // The active entry named, or null when it counts as ended (see
    // IsAssignmentDisconnected) or is not there; ended tells which.
    const CxAssignment* findLive(CxAssignmentRef id, bool& ended);
    void SetAssignmentState(List& list, CxAssignmentRef id, CxAssignmentState state);
    void setEntryFlag(CxAssignmentRef id, bool CxAssignment::*flag, bool on);
    bool entryFlag(CxAssignmentRef id, bool CxAssignment::*flag);
    void handOnUsb();
    void applyDefaultRule(CxAssignment& a);
    bool isUsbEnabled(CxAssignmentRef id);
    bool isDynamicPolicyEnabled(CxAssignmentRef id, const std::string& key);
    bool isDynamicPolicyUserChoice(CxAssignmentRef id, const std::string& key);
    bool isDynamicPolicyEnabledForAny(const std::string& key);
    bool isDynamicPolicyUserChoiceForAny(const std::string& key);
    void migrateUsb(CxAssignmentRef id);
    // Whether an entry of either list whose state passes inState has flag set.
    template <typename StateTest>
    bool anyEntryHas(bool CxAssignment::*flag, StateTest&& inState);
    // Calls every observer in registration order (lock held).
    template <typename Notify>
    void notify(Notify&& call)
    {
        for (CxAssignmentQueueObserver* observer : m_Observers)
            call(*observer);
    }

    List m_Pending;
    List m_Active;
    std::unique_ptr<CxMutex> m_Mutex;
    std::vector<CxAssignmentQueueObserver*> m_Observers;

    std::mutex m_waitMutex; // the waiters and the closing flag
    std::condition_variable m_waitersLeft;
    int m_waiters = 0;
    bool m_closing = false;
};

} // namespace ostrel_dovra_clientlib

// The "key=value" entry split at its first "="; an entry without "=" is its
// own name and value.
void SplitPolicyEntry(const std::string& entry, std::string& name, std::string& value);
