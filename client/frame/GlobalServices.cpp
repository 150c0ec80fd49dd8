/*
 * Holds one process-wide ProcessState and the free functions through which the GUI thread and the
 * workers reach it. Requests to the GUI travel as heap events through post, which hands them to
 * the application's target or deletes them. A credentials request blocks its worker on a shared
 * completion until an answer is stored or the request is abandoned. Threads that use the
 * assignment queue are counted, so replacing it waits for them to let go. _g_Shutdown does its
 * ordered end work once, however often it is called.
 */
#include "GlobalServices.h"

#include "AssignmentQueueHold.h"
#include "ClientEvents.h"
#include "DebugLog.h"
#include "IClientApplication.h"
#include "InternalSettings.h"
#include "StringUtils.h"
#include "TerminateAtOnce.h"

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <utility>

using ostrel_dovra_clientlib::CxConfiguration;

namespace {

using PendingList = std::deque<std::pair<std::string, std::string>>;

// RunMorvik sets configuration, internalSettings and signalMonitor before the application runs,
// and they are read without a lock. Apart from the queue, the pointers are not owned here.
struct ProcessState
{
    CxConfiguration* configuration = nullptr;
    InternalSettings* internalSettings = nullptr;
    IClientApplication* application = nullptr;
    SignalMonitor* signalMonitor = nullptr;

    std::mutex queueMutex; // the queue and the count of its holds
    std::condition_variable queueReleased;
    std::unique_ptr<IAssignmentQueue> assignmentQueue;
    int queueHolds = 0;

    std::atomic<bool> reconnecting{false};
    std::mutex roleMutex;
    QString forcedRole;
    QString connectionRole;

    std::string connectError;        // process mutex
    // Atomic so that _g_HasConnectError can ask without the process mutex.
    std::atomic<bool> connectErrorPending{false};

    std::mutex credentialAnswer;  // guards the stored answer
    std::string dialogUser;
    std::string dialogPassword;
    std::shared_ptr<CredentialsCompletion> waiting;

    // No lock guards the two lists, so their users must all run on one thread.
    PendingList pendingConnect;
    PendingList pendingReconnect;

    bool shutDown = false;           // under credentialAnswer
    std::atomic<bool> ending{false}; // the same, for any thread without the lock
};

ProcessState& state()
{
    // Built on first use, which C++ makes thread-safe and independent of the static initialisation
    // order.
    static ProcessState s;
    return s;
}

void post(QEvent* event)
{
    // The application is the program's adapter, which the end deletes: it is
    // read under the lock that its clearing takes. The target itself stays.
    QObject* target = nullptr;
    {
        std::lock_guard<std::mutex> lock(ProcessMutex());
        if (IClientApplication* app = state().application)
            target = app->EventTarget();
    }
    if (!target) {
        // Deleting matters beyond memory: the destructor of a GetCredentialsEvent abandons its
        // completion and so wakes the waiting worker.
        delete event;
        return;
    }
    QCoreApplication::postEvent(target, event);
}

void addPending(PendingList& list, const char* operation, const std::string& host, const std::string& user)
{
    CxDebugLog("%s( %s, %s )\n", operation, host.c_str(), user.c_str());
    // A host and user pair already waiting is not queued twice.
    for (const auto& entry : list)
        if (entry.first == host && entry.second == user)
            return;
    list.emplace_back(host, user);
    CxDebugLog("%s( ) - size = %d\n", operation, static_cast<int>(list.size()));
}

bool isPending(const PendingList& list, const char* operation)
{
    CxDebugLog("%s( ) - size = %d\n", operation, static_cast<int>(list.size()));
    return !list.empty();
}

void takePending(PendingList& list, const char* operation, std::string& host, std::string& user)
{
    // Oldest entry first; an empty list answers with two empty strings instead of failing.
    if (list.empty()) {
        host.clear();
        user.clear();
        return;
    }
    host = list.front().first;
    user = list.front().second;
    list.pop_front();
    CxDebugLog("%s( ) - size = %d\n", operation, static_cast<int>(list.size()));
}

// Unregisters the process's queue (holds made from now on hold none), tells it
// that it closes, waits until no thread holds it, deletes it, and registers
// the next one.
void replaceAssignmentQueue(std::unique_ptr<IAssignmentQueue> next)
{
    // The caller must not have an AssignmentQueueHold itself, or the wait below would never end.
    ProcessState& s = state();
    std::unique_ptr<IAssignmentQueue> old;
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        old = std::move(s.assignmentQueue);
    }
    if (old) {
        // Called without queueMutex, because a thread that Close wakes needs that mutex to drop
        // its hold.
        old->Close();
        std::unique_lock<std::mutex> lock(s.queueMutex);
        // New holds find a null queue and are not counted, so the count can only fall.
        s.queueReleased.wait(lock, [&s] { return s.queueHolds == 0; });
    }
    old.reset();
    std::lock_guard<std::mutex> lock(s.queueMutex);
    s.assignmentQueue = std::move(next);
}

} // namespace

AssignmentQueueHold::AssignmentQueueHold()
{
    ProcessState& s = state();
    std::lock_guard<std::mutex> lock(s.queueMutex);
    // A hold on no queue is not counted, and the destructor skips it in the same way.
    m_queue = s.assignmentQueue.get();
    if (m_queue)
        ++s.queueHolds;
}

AssignmentQueueHold::~AssignmentQueueHold()
{
    if (!m_queue)
        return;
    ProcessState& s = state();
    std::lock_guard<std::mutex> lock(s.queueMutex);
    if (--s.queueHolds == 0)
        s.queueReleased.notify_all();
}

void _g_SetConfiguration(CxConfiguration* configuration)
{
    state().configuration = configuration;
}

void _g_SetInternalSettings(InternalSettings* settings)
{
    state().internalSettings = settings;
}

void _g_SetApplication(IClientApplication* application)
{
    // Once this has cleared the pointer, post finds no target and the size queries leave their
    // results alone.
    std::lock_guard<std::mutex> lock(ProcessMutex());
    state().application = application;
}

void _g_SetAssignmentQueue(std::unique_ptr<IAssignmentQueue> queue)
{
    replaceAssignmentQueue(std::move(queue));
}

void _g_SetSignalMonitor(SignalMonitor* monitor)
{
    state().signalMonitor = monitor;
}

CxConfiguration* _g_GetConfiguration()
{
    return state().configuration;
}

InternalSettings* _g_GetInternalSettings()
{
    return state().internalSettings;
}

IAssignmentQueue* _g_GetAssignmentQueue()
{
    // The lock covers only the read. The bare pointer is not a hold, so replaceAssignmentQueue
    // does not wait for its user; threads other than the GUI thread take an AssignmentQueueHold.
    std::lock_guard<std::mutex> lock(state().queueMutex);
    return state().assignmentQueue.get();
}

SignalMonitor* _g_GetSignalMonitor()
{
    return state().signalMonitor;
}

void _g_SetReconnecting(int /*unused*/)
{
    state().reconnecting = true;
}

void _g_ClearReconnecting()
{
    state().reconnecting = false;
}

bool _g_IsReconnecting()
{
    return state().reconnecting;
}

void _g_SetForcedRole(const QString& role)
{
    std::lock_guard<std::mutex> lock(state().roleMutex);
    state().forcedRole = role;
}

QString _g_GetForcedRole()
{
    std::lock_guard<std::mutex> lock(state().roleMutex);
    return state().forcedRole;
}

void _g_SetConnectionRole(const QString& role)
{
    std::lock_guard<std::mutex> lock(state().roleMutex);
    state().connectionRole = role;
}

QString _g_GetConnectionRole()
{
    std::lock_guard<std::mutex> lock(state().roleMutex);
    return state().connectionRole;
}

void _g_SetInternalSetting(const std::string& key, int value)
{
    // Saved at every call; without registered settings the value is dropped.
    if (InternalSettings* settings = state().internalSettings) {
        settings->SetInt(key, value);
        settings->SaveSettings();
    }
}

void _g_GetVirtualScreenSize(unsigned* width, unsigned* height)
{
    // The mutex stays locked during the call so that the application cannot be cleared meanwhile.
    // It is a plain std::mutex: GetDesktopSize must not come back into a function here that locks
    // it. With no application both results stay as the caller set them.
    std::lock_guard<std::mutex> lock(ProcessMutex());
    if (state().application)
        state().application->GetDesktopSize(width, height);
}

void _g_GetPhysicalScreenSize(int* width, int* height)
{
    std::lock_guard<std::mutex> lock(ProcessMutex());
    if (state().application)
        state().application->GetScreenSize(width, height);
}

void _g_GetSessionScreenSize(int* width, int* height, int span)
{
    std::lock_guard<std::mutex> lock(ProcessMutex());
    if (state().application)
        state().application->GetScreenSizeForSpan(width, height, span);
}

void _g_GetWorkArea(int* x, int* y, int* width, int* height)
{
    std::lock_guard<std::mutex> lock(ProcessMutex());
    if (state().application)
        state().application->GetWorkArea(x, y, width, height);
}

void _g_PostCancelEvent()
{
    post(new CancelEvent());
}

void _g_ShowStatusMessage(const QString& text)
{
    post(new MessageEvent(text.toLocal8Bit().toStdString(), false));
}

void _g_ShowStatusMessage(const std::string& text)
{
    _g_ShowStatusMessage(QString::fromLocal8Bit(text.c_str()));
}

void _g_HideStatusMessage()
{
    post(new MessageEvent(std::string(), true));
}

void _g_ShowWaitStatus(bool show, int /*unused1*/, int /*unused2*/)
{
    if (show)
        _g_ShowStatusMessage(std::string("Please wait..."));
    else
        _g_HideStatusMessage();
}

void _g_PostErrorEvent(const std::string& message)
{
    post(new ErrorEvent(message));
}

void _g_PostConnectionStatus(int sessionId, const std::string& text, int status)
{
    post(new ConnectionStatusEvent(sessionId, text, status, false));
}

void _g_ShowConnectionStatusDialog()
{
    post(new ShowConnectionStatusDialogEvent());
}

void _g_ShowMessageBox(const std::string& text)
{
    post(new ShowMessageBoxEvent(text));
}

void _g_PostConnectionEnded(bool flag, int reason, int sessionId)
{
    // Posted first, so the stored error text reaches the GUI before the end itself, and cleared so
    // that it shows once.
    if (_g_HasConnectError()) {
        _g_ShowMessageBox(_g_GetConnectError());
        _g_ClearConnectError();
    }
    post(new ConnectionEndedEvent(flag, reason, sessionId));
}

void _g_SetConnectError(const std::string& text)
{
    std::lock_guard<std::mutex> lock(ProcessMutex());
    state().connectError = text;
    state().connectErrorPending = true;
}

std::string _g_GetConnectError()
{
    std::lock_guard<std::mutex> lock(ProcessMutex());
    return state().connectError;
}

bool _g_HasConnectError()
{
    return state().connectErrorPending;
}

void _g_ClearConnectError()
{
    std::lock_guard<std::mutex> lock(ProcessMutex());
    state().connectErrorPending = false;
    state().connectError.clear();
}

std::string _g_GetConnectErrorText(int /*unused*/, int code)
{
    static const struct
    {
        int code;
        const char* text;
    } Texts[] = {
        {101, "Unknown connection error"},
        {102, "User name or password authentication has failed"},
        {103, "Authentication has failed (password has expired)"},
        {104, "Authorization has failed"},
        {105, "Authorization has failed (account is locked out)"},
        {106, "A connection to the system has not been allowed because the Rask\nremote console appears to be enabled"},
        {107, "The hostname has not been resolved by the DNS server"},
        {108, "The remote machine could not be reached"},
        {115, "The connection to the remote resource could not be established"},
        {146, "Ostrel Tarnix Client"},
    };
    std::lock_guard<std::mutex> lock(ProcessMutex());
    // A code outside the table, such as 109, gives an empty string.
    for (const auto& entry : Texts)
        if (entry.code == code)
            return entry.text;
    return std::string();
}

void _g_GetCredentialsFromUser(const std::string& prompt, std::string& user, std::string& password)
{
    // Blocks until the request is settled, so the caller must be a worker, not the GUI thread that
    // has to handle the event.
    ProcessState& s = state();
    CxDebugLog("_g_GetCredentialsFromUser( )\n");
    auto completion = std::make_shared<CredentialsCompletion>();
    {
        std::lock_guard<std::mutex> lock(s.credentialAnswer);
        // Checked and registered under the lock that _g_Shutdown takes: either the shutdown is
        // seen here, or it finds waiting and abandons it. Without that a worker could wait for
        // ever.
        if (s.shutDown) {
            user.clear();
            password.clear();
            return;
        }
        s.waiting = completion;
    }
    post(new GetCredentialsEvent(prompt, completion));
    // False when the event was dropped, or the shutdown began, before an answer came.
    const bool answered = completion->WaitDone();
    {
        std::lock_guard<std::mutex> lock(s.credentialAnswer);
        s.waiting.reset();
        if (answered) {
            user = s.dialogUser;
            password = s.dialogPassword;
        } else {
            user.clear();
            password.clear();
        }
    }
    // Called after the block because it locks credentialAnswer itself; the password does not stay
    // in the shared state.
    _g_ClearCredentialsFromUser();
    post(new UiVisibleEvent(false));
}

void _g_SetCredentialsFromUser(const std::string& user, const std::string& password)
{
    // The answer must be stored before MarkDone, since the worker reads it as soon as it wakes.
    // The old strings are wiped first because assignment may free their buffers with the text
    // still in them.
    std::lock_guard<std::mutex> lock(state().credentialAnswer);
    WipeString(state().dialogUser);
    WipeString(state().dialogPassword);
    state().dialogUser = user;
    state().dialogPassword = password;
}

void _g_ClearCredentialsFromUser()
{
    std::lock_guard<std::mutex> lock(state().credentialAnswer);
    WipeString(state().dialogUser);
    WipeString(state().dialogPassword);
}

void _g_AddPendingConnect(const std::string& host, const std::string& user)
{
    addPending(state().pendingConnect, "_g_AddPendingConnect", host, user);
}

bool _g_IsPendingConnect()
{
    return isPending(state().pendingConnect, "_g_IsPendingConnect");
}

void _g_GetPendingConnect(std::string& host, std::string& user)
{
    takePending(state().pendingConnect, "_g_GetPendingConnect", host, user);
}

void _g_AddPendingReconnect(const std::string& host, const std::string& user)
{
    addPending(state().pendingReconnect, "_g_AddPendingReconnect", host, user);
}

bool _g_IsPendingReconnect()
{
    return isPending(state().pendingReconnect, "_g_IsPendingReconnect");
}

void _g_GetPendingReconnect(std::string& host, std::string& user)
{
    takePending(state().pendingReconnect, "_g_GetPendingReconnect", host, user);
}

bool _g_IsShuttingDown()
{
    return state().ending;
}

void _g_Shutdown()
{
    ProcessState& s = state();
    bool first = false;
    {
        // The lock picks one first caller: SIGTERM runs this from the observer, and RunMorvik
        // calls it again after Run returns.
        std::lock_guard<std::mutex> lock(s.credentialAnswer);
        if (!s.shutDown) {
            s.shutDown = true;
            s.ending = true;
            first = true;
            // Wakes a worker waiting for credentials now, because it might have a hold that the
            // queue's deletion below waits for.
            if (s.waiting)
                s.waiting->Abandon();
        }
    }
    if (first) {
        // From here on no event loop serves the SIGTERM monitor for certain:
        // the end below may wait inside the slot that began it.
        EndAtOnceOnTerminate();
        if (s.application)
            s.application->EndSessions();
        CloseSysLog();
        // Blocks until the last hold is gone and registers no successor, so later holds are empty.
        replaceAssignmentQueue(nullptr);
        if (s.application)
            s.application->SaveMainFormGeometry();
        // Empties the settings, so it comes after the steps that could still store something
        // there.
        if (s.internalSettings)
            s.internalSettings->SaveAndClear();
    }
    // Later calls reach this too, so a repeated shutdown still tells the event loop to stop.
    if (QCoreApplication::instance())
        QCoreApplication::exit(0);
}
