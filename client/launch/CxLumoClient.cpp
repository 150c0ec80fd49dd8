/*
 * Runs one receiver session from set-up to its end on the calling thread. Connect lets
 * setUpSession wait for the session's turn, take the client-library lock, build the event sinks
 * and the automation client and send the settings; it then calls connectTo without that lock.
 * Exceptions from either step end in failed, which takes the session out of the receiver. A stop
 * request is shared state that set-up checks again after each wait, because Stop may come from
 * another thread at any moment.
 */
#include "CxLumoClient.h"

#include "CxAssignmentQueue.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "IceExceptionName.h"
#include "LaunchPaths.h"
#include "LaunchQueue.h"
#include "LumoClientlibMutexSingleton.h"
#include "ReceiverSessionOrder.h"
#include "SessionSettingsMerge.h"
#include "StaticLock.h"
#include "StringUtils.h"

#include <IceUtil/Exception.h>

#include <unistd.h>

namespace ostrel_dovra_clientlib {

CxLumoClient::CxLumoClient()
{
    m_ReceiverDirectory = FindReceiverDirectory();
}

CxLumoClient::CxLumoClient(const CxSessionSettings& settings, std::string user, std::string domain)
    : m_User(std::move(user))
    , m_Domain(std::move(domain))
{
    m_Protocol = 3;
    MergeSessionSettings(&settings, nullptr, &m_SessionSettings);
    m_ReceiverDirectory = FindReceiverDirectory();
    _g_ShowWaitStatus(true);
}

CxLumoClient::~CxLumoClient()
{
    ClearCredentials();
    // Members are destroyed in reverse order of declaration, so m_stop would go before the
    // application. Resetting it here ends the application while the stop object and both event
    // sinks still exist.
    m_Application.reset();
}

void CxLumoClient::ClearCredentials()
{
    m_User = "\x80";
    m_User.clear();
    m_Domain = "\x80";
    m_Domain.clear();
}

bool CxLumoClient::LocateLumoClient(std::string& path)
{
    const std::string candidate = m_ReceiverDirectory + "/" + m_ScriptName;
    // On failure the caller's path is left untouched.
    if (access(candidate.c_str(), F_OK) != 0 || access(candidate.c_str(), X_OK) != 0)
        return false;
    path = candidate;
    return true;
}

bool CxLumoClient::IsAvailable()
{
    std::string path;
    return LocateLumoClient(path) && !path.empty();
}

bool CxLumoClient::MaySupplyCredentials(const std::vector<std::string>& dynamicPolicy)
{
    for (const std::string& entry : dynamicPolicy) {
        std::string key, value;
        SplitPolicyEntry(entry, key, value);
        // The first entry whose key contains this name decides and later ones are not looked at: a
        // value of 1 gives false, 0 gives true. With no such entry the answer is true.
        if (key.find("Tralvic.IsAlwaysPromptCredentialsEnabled") != std::string::npos)
            return StringToInt(value) != 1;
    }
    return true;
}

void CxLumoClient::Stop()
{
    // The request is set before the wake, so that a thread woken from its wait for a turn already
    // sees it.
    m_stop.Request();
    ReceiverSessionOrder::Wake();
}

bool CxLumoClient::setUpSession(const CxAssignment& assignment, bool useDomainInLogon)
{
    // Sessions numbered before this one are created first (not under the lock,
    // which they need for it); later ones wait for this one.
    if (assignment.m_State != CxAssignmentState::Unavailable && assignment.m_LumoSessionId >= 0 &&
        !ReceiverSessionOrder::WaitForTurn(*LaunchQueue(), assignment.m_LumoSessionId) &&
        !m_stop.Requested())
        CxDebugLog("CxLumoClient::setUpSession( ): an earlier receiver session never started; session %d goes on\n",
                   assignment.m_LumoSessionId);
    // Done in the numbering the assignment was numbered in: a later connect
    // may have begun a new one during the wait.
    const ReceiverSessionOrder::Turn turn(assignment.m_LumoSessionId, assignment.m_Numbering);
    // Held until the function returns, so that the settings of two sessions are not sent
    // interleaved.
    StaticLock<LumoClientlibMutexSingleton> lock;
    // The stop may have come during the wait for the turn or for the lock.
    if (m_stop.Requested())
        return false; // neither the receiver nor the session is started
    if (assignment.m_State == CxAssignmentState::Unavailable) {
        // An unavailable assignment gets no session sink; the application below is then made with
        // a null one.
        m_SessionEvents = nullptr;
        _g_ShowConnectionStatusDialog();
    } else {
        m_SessionEvents = new CxLumoReceiverSessionEvents(m_User, m_Domain, m_SessionSettings.FullScreen == 1,
                                                          m_SessionSettings.Width, m_SessionSettings.Height,
                                                          assignment, assignment.m_Hostname, useDomainInLogon);
    }
    m_AppEvents = new CxLumoReceiverAppEvents();
    const int flags = MaySupplyCredentials(assignment.m_DynamicPolicy) ? 3 : 1;
    // The application is given plain pointers, while the handles in the members keep the sinks
    // alive. The flags are 3 when credentials may be supplied and 1 when not, so they differ only
    // in the bit of value 2.
    m_Application = std::make_unique<CxLumoClientApplication>(m_AppEvents.get(), m_SessionEvents.get(), flags);
    if (m_stop.Requested())
        return true; // connectTo leaves the receiver at once
    // The static settings must go first: ConfigureReceiver also records whether audio is on, which
    // the dynamic policy step reads for its audio entries.
    if (LaunchQueue()->IsCommonPolicyAssignment(assignment)) {
        CxDebugLog("Applying properties from session #%d\n", assignment.m_SessionId);
        m_Application->ConfigureReceiver(&m_SessionSettings);
    }
    m_Application->OnConfigureReceiverWithDynamicPolicy(assignment.m_DynamicPolicy, assignment.m_ReceiverOptionLines,
                                                        assignment, assignment.m_LumoSessionId);
    return true;
}

bool CxLumoClient::Connect(const CxAssignment& assignment, std::string& errorText, int& errorCode,
                           const std::string&, bool useDomainInLogon)
{
    errorText.clear();
    // The receiver's automation client below sees this launcher's stop.
    const LaunchStop::Scope stopHere(m_stop);
    try {
        if (!setUpSession(assignment, useDomainInLogon)) {
            CxDebugLog("CxLumoClient::Connect( ): session %d stopped before it started\n",
                       assignment.m_SessionId);
            LaunchQueue()->SetAssignmentDisconnected(assignment);
            // A stop before the start is not an error, so the caller gets true and the assignment
            // is marked disconnected instead.
            return true;
        }
        m_Application->connectTo(assignment);
    } catch (const IceUtil::Exception& e) {
        return failed("ICE Exception Caught: " + IceExceptionName(e), errorText, errorCode);
    } catch (...) {
        return failed("Unknown Exception Caught", errorText, errorCode);
    }
    // A connect error can be pending even though connectTo returned normally. It is cleared once
    // shown, so that it does not appear again after a later session.
    if (_g_HasConnectError()) {
        _g_ShowMessageBox(_g_GetConnectError());
        _g_ClearConnectError();
    }
    m_Application->FinishConnection();
    errorText.clear();
    errorCode = 0;
    return true;
}

bool CxLumoClient::failed(const std::string& text, std::string& errorText, int& errorCode)
{
    errorText = text;
    errorCode = 22;
    // The exception may have come before the application was made, for instance during the wait
    // for the turn; there is then no session to take out.
    if (!m_Application)
        return false;
    // The session leaves the receiver on every path (the receiver stops with
    // the last session), also when connectTo never ran.
    try {
        // Only a session that was counted in is shut down. An exception from this is logged and
        // goes no further, so FinishConnection still runs and the caller keeps the first error's
        // text.
        if (m_Application->IsCountedIn())
            m_Application->Shutdown();
    } catch (...) {
        _g_SysLog("Exception caught when trying to stop tralvic");
    }
    m_Application->FinishConnection();
    return false;
}

} // namespace ostrel_dovra_clientlib
