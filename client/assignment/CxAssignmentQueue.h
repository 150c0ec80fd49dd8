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
    void SetAssignmentConnected(int id);
    void SetAssignmentConnecting(int id);
    void SetAssignmentDisconnected(int id);
    void SetAssignmentUnavailable(int id);
    void SetAssignmentFailed(int id);
    void SetAssignmentRetryCredentials(int id); // tells nobody
    void SetAllAssignmentsDisconnected();
    void SetAllAssignmentsFailed();

    // Per-entry queries.
    bool IsAssignmentConnected(int id);
    bool IsAssignmentDisconnected(int id);     // true when no entry is active
    bool IsAssignmentFailed(int id);           // true when no entry is active
    bool IsAssignmentRetryCredentials(int id); // true when no entry is active
    CxAssignmentState GetAssignmentState(int id); // Pending when not found
    int GetAssignmentProtocol(int id);            // 0 when not found
    int GetAssignmentLumoId(int id);              // -1 when not found
    std::string GetAssignmentAddress(int id);
    std::string GetAssignmentResourceId(int id); // the display name
    void GetAssignmentWindowGeometry(int id, int* x, int* y, int* width, int* height);
    void SetAssignmentWindowGeometry(int id, int x, int y, int width, int height);
    CxAssignment GetAssignment(int id); // session id -1 when not found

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
    void SetRetryUsingIp(int id, bool on);
    bool IsRetryUsingIp(int id);
    void SetIdentifyRequested(int id, bool on);
    bool IsIdentifyRequested(int id);
    void SetWindowGeometryRequested(int id, bool on);
    bool IsWindowGeometryRequested(int id);
    void SetWindowMoveRequest(int id, const std::string& name, const std::string& value);
    bool IsWindowMoveRequested(int id);
    void GetWindowMoveRequest(int id, std::string& name, std::string& value);
    void ClearWindowMoveRequest(int id);
    bool HasUsbActiveSession(int id);
    int GetUsbActiveSession(int id);
    void ClearUsbActiveSession(int id);

    // USB ownership and the service's dynamic policy ("key=value" entries).
    bool IsUsbEnabled(int id);
    bool IsUsbEnabledForAnyAssignment();
    bool IsUsbDefault(int id);
    void MigrateUsbToNewSession(int id);
    bool IsUsbActiveForAnyAssignment();
    bool IsUsbDefaultForAnyAssignment();
    bool IsCommonPolicyAssignment(int id);
    bool IsDynamicPolicyEnabled(int id, const std::string& key);
    bool IsDynamicPolicyUserChoice(int id, const std::string& key);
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
    std::string GetAssignmentUserName(int id);
    std::string GetAssignmentUserPrincipalName(int id); // user@domain
    std::string GetAssignmentDomainUserName(int id);    // domain\user
    std::string GetAssignmentRole(int id);
    std::string GetAssignmentRoleName(int id);

private:
    using List = std::list<CxAssignment>;
    // The inner steps; the lock is held by the caller.
    static CxAssignment* findEntry(List& list, int id);
    static CxAssignment FindAssignment(List& list, int id);
    void SetAssignmentState(List& list, int id, CxAssignmentState state);
    void setEntryFlag(int id, bool CxAssignment::*flag, bool on);
    bool entryFlag(int id, bool CxAssignment::*flag);
    void handOnUsb();
    void applyDefaultRule(CxAssignment& a);
    bool isUsbEnabled(int id);
    bool isDynamicPolicyEnabled(int id, const std::string& key);
    bool isDynamicPolicyUserChoice(int id, const std::string& key);
    bool isDynamicPolicyEnabledForAny(const std::string& key);
    bool isDynamicPolicyUserChoiceForAny(const std::string& key);
    void migrateUsb(int id);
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

// The "key=value" entry split at its first "="; an entry without "=" is its
// own name and value.
void SplitPolicyEntry(const std::string& entry, std::string& name, std::string& value);
