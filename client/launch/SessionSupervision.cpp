// connectTo of LumoClientApplication: the session's window properties, the
// connect request with its busy retries, and the once-a-second supervision
// that follows the session's state in the assignment queue and serves the
// requests other parts of the client leave there.

#include "LumoClientApplication.h"

#include "CxAssignmentQueue.h"
#include "CxMutex.h"
#include "CxPasswordHelper.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "LaunchQueue.h"
#include "LaunchStop.h"
#include "LumoProcessSingleton.h"
#include "StringUtils.h"

#include <chrono>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentRef;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxMutex;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

const int SenderPort = 42966;
const int BusyAttempts = 6;

// One second, unless the launcher's stop comes first (then false).
bool waitOneSecond()
{
    return LaunchStop::PauseHere(std::chrono::seconds(1));
}

// Whether the retry with the address is to be sent now. One retry each time
// the request is set: a second connect request while the first retry runs
// would be refused by the receiver and fail the session. The request is
// cleared once a connect succeeds; a later request that fails on the name sets
// it again and gets a retry of its own.
bool ipRetryDue(CxAssignmentRef id, bool& ipRetrySent)
{
    if (!LaunchQueue()->IsRetryUsingIp(id)) {
        ipRetrySent = false;
        return false;
    }
    return !ipRetrySent;
}

} // namespace

// The client's connection lock (owned by the password store), held while a
// session starts so that sessions start one after another. Released at most
// once, and always by the time connectTo returns.
class LumoClientApplication::ConnectionLock
{
public:
    ConnectionLock() : m_mutex(CxPasswordHelper::GetInstance()->m_Mutex)
    {
        m_mutex->Lock();
        m_held = true;
    }
    ~ConnectionLock() { release(); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (m_held) {
            m_held = false;
            m_mutex->Unlock();
        }
    }

private:
    CxMutex* m_mutex;
    bool m_held = false;
};

std::string LumoClientApplication::sessionKey(int lumoSessionId, const char* rest)
{
    return "Tralvic.Session." + std::to_string(lumoSessionId) + "." + rest;
}

void LumoClientApplication::SetSessionWindowProperties(CxAssignment a)
{
    if (a.m_State == CxAssignmentState::Unavailable)
        return;
    const int n = a.m_LumoSessionId;
    if (isLumoReceiverVersionAtLeast("5.1.0")) {
        const std::string& caption = !a.m_FriendlyName.empty()     ? a.m_FriendlyName
                                     : !a.m_AssignmentRole.empty() ? a.m_AssignmentRole
                                                                   : a.m_Hostname;
        SetProperty(sessionKey(n, "RemoteDisplayWindow.Caption"), caption);
    }
    SetProperty(sessionKey(n, "VirtualDisplay.IsPreferredResolutionEnabled"), "1");
    int width = a.m_Width, height = a.m_Height, x = a.m_OffsetX, y = a.m_OffsetY;
    if (a.m_AutoFullScreen) {
        const CxSessionSettings& s = a.m_SessionSettings;
        _g_GetSessionScreenSize(&width, &height, s.SpanOverride == 1 ? -1 : s.Span);
        x = 0, y = 0;
    }
    SetProperty(sessionKey(n, "VirtualDisplay.PreferredResolutionWidth"), std::to_string(width));
    SetProperty(sessionKey(n, "VirtualDisplay.PreferredResolutionHeight"), std::to_string(height));
    SetProperty(sessionKey(n, "RemoteDisplayWindow.X"), std::to_string(x));
    SetProperty(sessionKey(n, "RemoteDisplayWindow.Y"), std::to_string(y));
    if (isLumoReceiverVersionAtLeast("5.2.0"))
        SetProperty(sessionKey(n, "Clipboard.IsEnabled"), std::to_string(a.m_SessionSettings.MapClipboard));
}

void LumoClientApplication::connectTo(const CxAssignment& assignment)
{
    const CxAssignmentRef id(assignment);
    const char* address = assignment.m_Address.c_str();
    CxDebugLog("LumoClientApplication::connectTo( %s )\n", address);
    m_IsReceiverEnded = false;
    // Also when the receiver cannot be stopped at all (Shutdown throws).
    struct Inactive
    {
        bool& active;
        ~Inactive() { active = false; }
    } inactive{m_IsActive};
    if (!m_IsSetUp) {
        // The receiver could not be started or joined: this session cannot run.
        LaunchQueue()->SetAssignmentFailed(id);
        return;
    }

    _g_ClearConnectError();
    ConnectionLock lock;
    std::string host;
    try {
        // A stop that has come skips the receiver's calls; the supervision
        // then leaves at once.
        if (!LaunchStop::RequestedHere())
            SetSessionWindowProperties(assignment);
        if (assignment.m_State != CxAssignmentState::Unavailable) {
            host = assignment.m_Address;
            if (!LaunchStop::RequestedHere())
                requestConnect(host, id);
            supervise(assignment, host, lock);
        }
    } catch (...) {
        const bool held = lock.held();
        lock.release();
        LaunchQueue()->SetAssignmentFailed(id);
        CxDebugLog("LumoClientApplication::connectTo( %s, %d ): Exception Thrown\n", host.c_str(), SenderPort);
        if (held)
            _g_SysLog("Lock held after connection exception.  Fixing.");
    }
    Shutdown();
    m_IsActive = false;
    if (lock.held()) {
        _g_SysLog("Lock held after disconnect processed.  Fixing.");
        lock.release();
    }
}

void LumoClientApplication::requestConnect(const std::string& host, CxAssignmentRef assignment)
{
    for (int attempt = 0; attempt < BusyAttempts; ++attempt) {
        try {
            m_Session->Connect(host, SenderPort);
            CxDebugLog("LumoClientApplication::connectTo( %s ): Lumo Is Available\n", host.c_str());
            return;
        } catch (const ZyrTralvic::IIcePendingException&) {
            CxDebugLog("LumoClientApplication::connectTo( %s ): Lumo Is Busy Retry #%d\n", host.c_str(), attempt);
            if (!waitOneSecond())
                return; // stopped: the supervision leaves at once
        }
    }
    LaunchQueue()->SetAssignmentFailed(assignment);
    CxDebugLog("LumoClientApplication::connectTo( %s ): Lumo never became available for session %d\n",
               host.c_str(), assignment.SessionId());
}

void LumoClientApplication::supervise(const CxAssignment& assignment, const std::string& host,
                                      ConnectionLock& lock)
{
    bool ipRetrySent = false;
    while (!LaunchStop::RequestedHere() && superviseOnce(assignment, host, lock, ipRetrySent) &&
           waitOneSecond()) {
    }
    if (LaunchStop::RequestedHere()) {
        // The client ends: the session is over for it, and the receiver is left.
        CxDebugLog("LumoClientApplication::connectTo( %s ): Stopped\n",
                   assignment.m_Address.c_str());
        LaunchQueue()->SetAssignmentDisconnected(assignment);
    }
}

bool LumoClientApplication::superviseOnce(const CxAssignment& a, const std::string& host, ConnectionLock& lock,
                                          bool& ipRetrySent)
{
    const CxAssignmentRef id(a);
    const char* address = a.m_Address.c_str();
    if (LumoProcessSingleton::HasExited() || LumoProcessSingleton::IsGone()) {
        m_IsReceiverEnded = true;
        CxDebugLog("LumoClientApplication::connectTo( %s ): Lumo Process Ended\n", address);
        _g_SysLog("tralvic ended unexpectedly");
        LaunchQueue()->SetAssignmentDisconnected(id);
        return false;
    }
    if (LumoProcessSingleton::IsZombie()) {
        CxDebugLog("LumoClientApplication::connectTo( %s ): Lumo Process Zombied\n", address);
        _g_SysLog("tralvic ended as a zombie");
        LaunchQueue()->SetAssignmentDisconnected(id);
        m_IsReceiverEnded = true;
        return false;
    }
    if (LaunchQueue()->IsAssignmentDisconnected(id)) {
        CxDebugLog("LumoClientApplication::connectTo( %s ): IsDisconnected\n", address);
        return false;
    }
    if (lock.held() && LaunchQueue()->IsAssignmentConnected(id)) {
        lock.release();
    } else if (LaunchQueue()->IsAssignmentFailed(id)) {
        CxDebugLog("LumoClientApplication::connectTo( %s ): IsFailed\n", address);
        lock.release();
        return false;
    } else if (ipRetryDue(id, ipRetrySent)) {
        CxDebugLog("LumoClientApplication::connectTo( %s ): Retry using IP Address\n", address);
        LaunchQueue()->SetAssignmentConnecting(id);
        ipRetrySent = true;
        m_Session->Connect(a.m_Address, SenderPort);
    } else if (LaunchQueue()->IsAssignmentRetryCredentials(id)) {
        CxDebugLog("LumoClientApplication::connectTo( %s ): Retry using New Credentials\n", address);
        LaunchQueue()->SetAssignmentConnecting(id);
        m_Session->Connect(host, SenderPort);
    } else if (LaunchQueue()->IsIdentifyRequested(id)) {
        CxDebugLog("LumoClientApplication::connectTo( %s ): Identify Session %d\n", address, a.m_SessionId);
        LaunchQueue()->SetIdentifyRequested(id, false);
        IdentifySession(a);
    } else if (LaunchQueue()->IsWindowGeometryRequested(id)) {
        serveWindowGeometry(a);
    } else if (LaunchQueue()->HasUsbActiveSession(id)) {
        const int n = LaunchQueue()->GetUsbActiveSession(id);
        CxDebugLog("LumoClientApplication::connectTo( %s ): Setting USB Active Session to %d\n", address, n);
        SetProperty("Tralvic.Usb.ActiveSession", IntToString(n));
        LaunchQueue()->ClearUsbActiveSession(id);
    } else if (LaunchQueue()->IsWindowMoveRequested(id)) {
        std::string name, value;
        LaunchQueue()->GetWindowMoveRequest(id, name, value);
        SetProperty(name, value);
        LaunchQueue()->ClearWindowMoveRequest(id);
    }
    return true;
}

void LumoClientApplication::serveWindowGeometry(const CxAssignment& a)
{
    const CxAssignmentRef id(a);
    if (!LaunchQueue()->IsAssignmentConnected(id)) {
        CxDebugLog("LumoClientApplication::connectTo( %s ): Get Window Geometry %d [DEFERRED]\n",
                   a.m_Address.c_str(), a.m_SessionId);
        return;
    }
    CxDebugLog("LumoClientApplication::connectTo( %s ): Get Window Geometry %d\n", a.m_Address.c_str(), a.m_SessionId);
    int width = 0, height = 0, x = 0, y = 0;
    m_VirtualDisplay->GetResolution(width, height);
    GetProperty(sessionKey(a.m_LumoSessionId, "RemoteDisplayWindow.X"), x);
    GetProperty(sessionKey(a.m_LumoSessionId, "RemoteDisplayWindow.Y"), y);
    LaunchQueue()->SetAssignmentWindowGeometry(id, x, y, width, height);
    LaunchQueue()->SetWindowGeometryRequested(id, false);
}
