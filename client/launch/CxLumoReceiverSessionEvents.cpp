/*
 * Moves one receiver session through the assignment queue as its callbacks arrive, and answers the
 * credential prompts raised on the way. Both prompt handlers get their password from
 * passwordForPrompt, which reads the shared password store and falls back to the dialog. That
 * store links one attempt to the next: a refused password is emptied there so that the next prompt
 * asks again, and a cancel noted there makes later prompts fail without a dialog while it stands.
 */
#include "CxLumoReceiverSessionEvents.h"

#include "CxAssignmentQueue.h"
#include "CxPasswordHelper.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "LaunchQueue.h"
#include "StringUtils.h"

using ostrel_dovra_clientlib::CxLumoReceiverSessionEvents;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace {

const char* const ReauthenticatePrompt = "This connection needs to be re-authenticated.  Please enter your password.";

// The user text of a connect-failure reason (credentials refused has none).
int connectErrorCode(int reason)
{
    // Reasons 2 to 7 map to reason + 101, so 4 gives 105; anything else gives 101. Reason 1 would
    // land there too, but OnConnectFailed returns before it asks for a text.
    switch (reason) {
    case 2: return 103;
    case 3: return 104;
    case 4: return 105;
    case 5: return 106;
    case 6: return 107;
    case 7: return 108;
    default: return 101;
    }
}

// Replaces the first '\' by '+', or drops everything up to and including it.
std::string withoutBackslash(std::string name, bool keepDomain)
{
    const size_t at = name.find('\\');
    if (at == std::string::npos)
        return name;
    // "CORP\ann" becomes "CORP+ann" when the domain is kept and "ann" when it is not.
    if (keepDomain)
        name[at] = '+';
    else
        name.erase(0, at + 1);
    return name;
}

} // namespace

namespace ostrel_dovra_clientlib {

CxLumoReceiverSessionEvents::CxLumoReceiverSessionEvents(const std::string& user, const std::string& domain, bool,
                                                         int, int, const CxAssignment& assignment,
                                                         const std::string&, bool useDomainInLogon)
    : m_Assignment(assignment)
    , m_User(user)
    , m_Domain(domain)
    , m_LumoSessionId(assignment.m_LumoSessionId)
    , m_SessionId(assignment.m_SessionId)
    , m_UseDomainInLogon(useDomainInLogon)
{
}

CxLumoReceiverSessionEvents::~CxLumoReceiverSessionEvents() = default;

void CxLumoReceiverSessionEvents::failAssignment()
{
    LaunchQueue()->SetAssignmentFailed(m_Assignment);
}

void CxLumoReceiverSessionEvents::OnConnecting()
{
    // The wait status raised here is taken down by OnConnected or OnConnectFailed.
    _g_ShowWaitStatus(true);
    CxDebugLog("*** OnConnecting called for session %d (lumo %d)\n", m_SessionId, m_LumoSessionId);
    LaunchQueue()->SetAssignmentConnecting(m_Assignment);
}

void CxLumoReceiverSessionEvents::OnConnectFailed(ZyrTralvic::IIceConnectFailedReason failure)
{
    const int reason = static_cast<int>(failure);
    CxDebugLog("*** OnConnectfailed called for session %d (lumo %d): %ld\n", m_SessionId, m_LumoSessionId,
               static_cast<long>(reason));
    _g_ShowWaitStatus(false);
    const LaunchQueue queue;
    // The first failure with reason 6 or 7 only sets the retry flag: no failed state, alert or
    // message. If the retry fails the same way, the flag is already set and the failure is
    // reported below.
    if ((reason == 6 || reason == 7) && !queue->IsRetryUsingIp(m_Assignment)) {
        CxDebugLog("*** OnConnectfailed called for session %d (lumo %d): Set Retry Using IP\n", m_SessionId,
                   m_LumoSessionId);
        queue->SetRetryUsingIp(m_Assignment, true);
        return;
    }
    // Emptying the stored password makes passwordForPrompt treat it as missing, so the next
    // attempt opens the dialog instead of sending the refused password again.
    if (reason == 1) {
        CxPasswordHelper::GetInstance()->SetPassword(m_User, "");
        queue->SetAssignmentRetryCredentials(m_Assignment);
        return;
    }
    // A cancelled prompt may have failed the assignment already; the connect failure that follows
    // must not add a second alert and message.
    if (queue->IsAssignmentFailed(m_Assignment))
        return;
    queue->SetAssignmentFailed(m_Assignment);
    const std::string text = _g_GetConnectErrorText(0, connectErrorCode(reason));
    _g_SysLog("ALERT: Connection attempt FAILED [%s]", text.c_str());
    // The text is set before the end is posted, so that it is in place when the post is handled.
    _g_SetConnectError(_g_GetConnectErrorText(0, 115) + ": " + text);
    _g_PostConnectionEnded(true, reason, m_SessionId);
}

void CxLumoReceiverSessionEvents::OnConnected()
{
    CxDebugLog("*** OnConnected called for session %d (lumo %d)\n", m_SessionId, m_LumoSessionId);
    _g_ShowWaitStatus(false);
    _g_SysLog("ALERT: Connection attempt SUCCEEDED [%d - %s]", m_SessionId, m_Assignment.m_Hostname.c_str());
    LaunchQueue()->SetAssignmentConnected(m_Assignment);
    // Clearing the flag gives a later connect of this assignment its one retry by IP again.
    LaunchQueue()->SetRetryUsingIp(m_Assignment, false);
}

// This and the three callbacks after it only leave a debug trace; the queue's state does not
// change between connecting and the outcome.
void CxLumoReceiverSessionEvents::OnAuthenticating()
{
    CxDebugLog("*** OnAuthenticating called\n");
}

void CxLumoReceiverSessionEvents::OnAuthenticated()
{
    CxDebugLog("*** OnAuthenticated called\n");
}

void CxLumoReceiverSessionEvents::OnAuthorizing()
{
    CxDebugLog("*** OnAuthorizing called\n");
}

void CxLumoReceiverSessionEvents::OnAuthorized()
{
    CxDebugLog("*** OnAuthorized called\n");
}

void CxLumoReceiverSessionEvents::OnDisconnect(ZyrTralvic::IIceDisconnectReason reason)
{
    CxDebugLog("*** OnDisconnect called: %ld\n", static_cast<long>(reason));
    _g_SysLog("ALERT: Connection DISCONNECTED [%d - %s]", m_SessionId, m_Assignment.m_Hostname.c_str());
    // Unlike a failed connect, a disconnect sets no error text; the reason goes out as a number
    // only.
    _g_PostConnectionEnded(true, static_cast<int>(reason), m_SessionId);
    LaunchQueue()->SetAssignmentDisconnected(m_Assignment);
}

void CxLumoReceiverSessionEvents::OnConnectionOk()
{
    CxDebugLog("*** OnConnectionOk called\n");
    _g_SysLog("INFO: Connection Ok [%d - %s]", m_SessionId, m_Assignment.m_Hostname.c_str());
}

void CxLumoReceiverSessionEvents::OnConnectionWarning()
{
    CxDebugLog("*** OnConnectionWarning called\n");
    _g_SysLog("INFO: Connection Warning [%d - %s]", m_SessionId, m_Assignment.m_Hostname.c_str());
}

std::string CxLumoReceiverSessionEvents::passwordForPrompt(bool& asked, bool& cancelled, std::string& dialogUser)
{
    CxPasswordHelper* store = CxPasswordHelper::GetInstance();
    asked = false;
    cancelled = store->IsPromptCancelled(m_User);
    std::string password = cancelled ? std::string() : store->GetPasswordForUser(m_User);
    // A stored password is used only together with a known user name. With an empty m_User the
    // dialog must open anyway, because it also supplies the name.
    if (cancelled || (!m_User.empty() && !password.empty()))
        return password;

    asked = true;
    std::string scrambled;
    _g_GetCredentialsFromUser(ReauthenticatePrompt, dialogUser, scrambled);
    // An empty answer counts as a cancel, so an empty password cannot be entered. The cancel is
    // recorded for m_User and stops later prompts from opening the dialog.
    if (scrambled.empty()) {
        cancelled = true;
        store->SetPromptCancelled(m_User);
        return std::string();
    }
    WipeString(password);
    password = UnscramblePassword(scrambled);
    WipeString(scrambled);
    // Stored under m_User, the key of the lookup above, whatever name was typed in the dialog.
    store->SetPassword(m_User, password);
    return password;
}

void CxLumoReceiverSessionEvents::OnPromptUsernamePassword(bool& ok, std::string& user, std::string& password)
{
    CxDebugLog("*** OnPromptUsernamePassword called\n");
    bool asked = false, cancelled = false;
    std::string dialogUser;
    std::string answer = passwordForPrompt(asked, cancelled, dialogUser);
    // ok stays false until both values are filled in; on a cancel user and password are left as
    // the caller passed them.
    ok = false;
    if (cancelled) {
        failAssignment();
        return;
    }
    if (asked) {
        user = dialogUser;
    } else {
        // A user principal name (user@domain) carries its domain itself.
        if (m_User.find('@') != std::string::npos)
            m_Domain.clear();
        // Domain "CORP" and user "ann" give "CORP\ann"; without a domain the name goes out alone.
        user = m_Domain.empty() ? m_User : m_Domain + "\\" + m_User;
    }
    WipeString(dialogUser);
    // The swap hands the password over without a second copy; what is wiped next is the caller's
    // former value.
    password.swap(answer);
    WipeString(answer);
    ok = true;
}

void CxLumoReceiverSessionEvents::OnPromptPamResponse(ZyrTralvic::IIcePamMessageStyle pamStyle, const std::string&,
                                                      std::string& response)
{
    CxDebugLog("*** OnPromptPamResponse called\n");
    const int style = static_cast<int>(pamStyle);
    // Cleared first, so that each early return below answers with an empty response.
    response.clear();
    if (style == 2 || style == 3) {
        CxDebugLog("*** *** Unhandled PAM message style (%s).  Returning empty response.\n",
                   style == 2 ? "PamMessageErrorMessage" : "PamMessageTextInfo");
        return;
    }
    if (CxPasswordHelper::GetInstance()->IsPromptCancelled(m_User)) {
        failAssignment();
        return;
    }
    bool asked = false, cancelled = false;
    std::string login;
    // A login request goes through the password lookup too and may open the dialog. The answer is
    // stored, so a password request that follows can be met without asking again if m_User is set.
    std::string password = passwordForPrompt(asked, cancelled, login);
    if (cancelled)
        failAssignment();
    if (asked) {
        login = withoutBackslash(login, m_UseDomainInLogon);
    } else if (m_User.find('@') != std::string::npos || m_User.find('+') != std::string::npos) {
        login = m_User;
    } else if (m_User.find('\\') != std::string::npos) {
        login = withoutBackslash(m_User, true);
    } else {
        // PAM names join domain and user with '+': "CORP" and "ann" give "CORP+ann".
        login = m_Domain.empty() ? m_User : m_Domain + "+" + m_User;
    }
    // Drops the domain from a name built from m_User: "CORP+ann" becomes "ann", while "ann@corp"
    // has no '+' and stays whole. A typed name was already handled by withoutBackslash.
    if (!asked && !m_UseDomainInLogon) {
        const size_t plus = login.find('+');
        if (plus != std::string::npos)
            login.erase(0, plus + 1);
    }
    if (style == 1) {
        response = login;
        CxDebugLog("*** *** PAM requested login.  Responding with %s\n", login.c_str());
    } else if (style == 0) {
        response.swap(password);
        CxDebugLog("*** *** PAM requested Password.  Responding with <hidden>\n");
    }
    WipeString(password);
    WipeString(login);
}

} // namespace ostrel_dovra_clientlib
