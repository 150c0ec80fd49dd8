// The session bar's operations on remote sessions: disconnect (local), and
// log off, restart and power cycle through the allocation service's
// management interface, for one session or all, with the credential choice,
// the retries and the messages of their results.

#include "MorvikTopLineDialog.h"

#include "ConnectionEvents.h"
#include "ConnectionGlobals.h"
#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "CxPasswordHelper.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "ManagementCall.h"
#include "MorvikApplication.h"
#include "MorvikCredentialsDialog.h"
#include "MorvikCustomEventQueue.h"
#include "MorvikDisconnectDialog.h"
#include "MorvikUserMessageDialog.h"
#include "StringUtils.h"

#include <QCoreApplication>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <optional>

using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxCommunication;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxConnectionBarSettings;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace ostrel_dovra_morvik {

namespace {

// The one result code that leads to another try; every other nonzero code is reported after the
// call that returned it.
constexpr int kRetryResult = 1000;
// Counts calls, not repeats: the first try is included.
constexpr int kAttempts = 3;

// Separates the three operations sent to the management service from Disconnect, which the slots
// carry out on the assignment queue, and from other dialog results, on which they only raise the
// bar.
bool isPowerOperation(int operation)
{
    return operation == DisconnectChoice::Logoff || operation == DisconnectChoice::Restart
           || operation == DisconnectChoice::Powercycle;
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// A code without a case of its own keeps its number in the text: 7 gives "General failure (Check
// SSL Certificates) (7 )", while kRetryResult gives the same sentence without a number.
std::string MorvikTopLineDialog::OperationErrorText(int code)
{
    switch (code) {
    case 0:
        return std::string();
    case 1:
        return "Not implemented";
    case 2:
        return "Permission denied (call is not secure)";
    case 3:
        return "Permission denied (credentials failed)";
    case 4:
        return "Parameter dimension mismatch";
    case 10:
        return "Vorta not found";
    case 11:
        return "Vorta no such user (User is either not logged into the system or a different user is logged into "
               "the vorta)";
    case 12:
        return "Policy not allowed";
    case 13:
        return "No enclosure information";
    case 14:
        return "No login information";
    case 40:
        return "AD failed";
    case 41:
        return "AD user disabled";
    case 42:
        return "AD user locked";
    case 43:
        return "AD password expired";
    case 44:
        return "AD account expired";
    case 45:
        return "AD no such user";
    case 46:
        return "Validation failed";
    case kRetryResult:
        return "General failure (Check SSL Certificates)";
    default:
        return "General failure (Check SSL Certificates) (" + std::to_string(code) + " )";
    }
}

void MorvikTopLineDialog::showUserMessage(const std::string& text)
{
    const QString caption = m_application ? m_application->GetMainWindowCaption() : QString();
    ShowUserMessageDialog(this, caption, m_eventQueue, text);
}

// Exec returns only when the dialog is finished, so sessions may have come and gone by then;
// callers fetch the queue again and use session ids, not positions, afterwards. The result is read
// before the dialog is deleted, and m_disconnectDialog is non-null only during this call.
int MorvikTopLineDialog::runDisconnectDialog(int scope, const std::string& user, int sessionId)
{
    const QString caption = m_application ? m_application->GetMainWindowCaption() : QString();
    m_disconnectDialog = new MorvikDisconnectDialog(this, caption, m_configuration, scope, user, sessionId);
    m_disconnectDialog->Exec();
    const int result = m_disconnectDialog->GetResult();
    delete m_disconnectDialog;
    m_disconnectDialog = nullptr;
    return result;
}

// Hides the bar, asks what to do with all sessions and either disconnects them on the queue or
// hands the choice to performOperationOnAllSessions.
void MorvikTopLineDialog::slotDisconnectAll()
{
    if (refuseWhileCommandUnderWay("slotDisconnectAll"))
        return;
    CxPasswordHelper::GetInstance()->Reset();
    if (!CxAssignmentQueue::Instance())
        return;
    CommandUnderWay busy(*this);
    StartHiding();
    // Scope 2 concerns no single session, hence the id -1.
    const int result = runDisconnectDialog(2, g_FirstConnectionUser, -1);
    if (result == DisconnectChoice::Disconnect && CxAssignmentQueue::Instance())
        CxAssignmentQueue::Instance()->SetAllAssignmentsDisconnected();
    else if (isPowerOperation(result))
        performOperationOnAllSessions(result);
    else
        raise();
    // This reset has to stay behind the operation, which looks up its passwords in the same store.
    CxPasswordHelper::GetInstance()->Reset();
    // The client may have begun to shut down while the dialog or the calls ran; the bar is then
    // not called up again.
    if (!_g_IsShuttingDown())
        StartShowing();
}

// Serves the buttons of all entries, and each button in both its roles, Disconnect and Reconnect.
void MorvikTopLineDialog::slotDisconnectButtonClicked()
{
    if (refuseWhileCommandUnderWay("slotDisconnectButtonClicked"))
        return;
    CxPasswordHelper::GetInstance()->Reset();
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    // The button's position in m_disconnectButtons is also its session's position in m_sessionIds,
    // so the entry vectors must be kept in step. A sender that is not among the buttons ends the
    // slot.
    const auto found = std::find(m_disconnectButtons.begin(), m_disconnectButtons.end(), sender());
    if (!queue || found == m_disconnectButtons.end())
        return;
    // Declared before busy and so destroyed after it: the command ends first, then the widgets of
    // entries removed meanwhile are released.
    EntryWidgetsInUse inUse(*this); // the clicked button, while dialogs and calls run
    CommandUnderWay busy(*this);
    StartHiding();
    // The id is taken before the dialog runs, because an entry removed during its event loop would
    // shift the positions and invalidate the iterator.
    const int id = m_sessionIds[found - m_disconnectButtons.begin()];
    std::string user = queue->GetAssignmentUserName(id);
    // A bare name is qualified with the configured domain: with DefaultDomain "CORP", "ann"
    // becomes "CORP\ann". The form matters later, as performOperationOnOneSession picks its user
    // name format by the "@" or "\" found here.
    if (!contains(user, "@") && !contains(user, "\\"))
        user = m_configuration->DefaultDomain + "\\" + user;
    // The button's text decides its role: anything but exactly "Disconnect" means reconnect, so a
    // changed label must be changed here too. The reconnect is posted, and no dialog is shown.
    if ((*found)->text() != QLatin1String("Disconnect")) {
        postReconnect(id);
        StartShowing();
        return;
    }
    const int result = runDisconnectDialog(1, user, id);
    if (result == DisconnectChoice::Disconnect && CxAssignmentQueue::Instance())
        CxAssignmentQueue::Instance()->SetAssignmentDisconnected(id);
    else if (isPowerOperation(result))
        performOperationOnOneSession(id, result, user);
    else
        raise();
    CxPasswordHelper::GetInstance()->Reset();
    if (!_g_IsShuttingDown())
        StartShowing();
}

// Handles the sessions one after another; a session that is not connected or not permitted is
// skipped and the rest still get their turn.
void MorvikTopLineDialog::performOperationOnAllSessions(int operation)
{
    static const struct
    {
        const char* key;
        bool CxConnectionBarSettings::*allowed;
        const char* log;
    } operations[] = {
        {"Logoff", &CxConnectionBarSettings::ShowLogoff,
         "MorvikTopLineDialog::performOperationOnAllSessions( ): Operation Logoff\n"},
        {"Restart", &CxConnectionBarSettings::ShowReboot,
         "MorvikTopLineDialog::performOperationOnAllSessions( ): Operation Reboot\n"},
        {"Powercycle", &CxConnectionBarSettings::ShowHardReboot,
         "MorvikTopLineDialog::performOperationOnAllSessions( ): Operation Hard Reboot\n"},
    };
    if (!isPowerOperation(operation))
        return;
    // The table is indexed by the operation's value, so Logoff, Restart and Powercycle must be
    // numbered 1, 2 and 3 in the order of the rows. The check above keeps other values out.
    const auto& op = operations[operation - 1];
    CxDebugLog("MorvikTopLineDialog::performOperationOnAllSessions( ): Processing %d sessions\n", EntryCount());
    CxDebugLog("%s", op.log);
    // The list may change while messages and prompts run their loops.
    const std::vector<int> ids = m_sessionIds;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Fetched anew for each session, since the prompts and messages of the previous one ran
        // event loops; without a queue the remaining sessions are dropped.
        CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
        if (!queue)
            return;
        const int id = ids[i];
        if (!queue->IsAssignmentConnected(id)) {
            CxDebugLog("MorvikTopLineDialog::performOperationOnAllSessions( %d ): Operation discarded because "
                       "session was disconnected\n",
                       static_cast<int>(i));
            continue;
        }
        // Either source is enough: the session's dynamic policy or the configuration's connection
        // bar setting, reached through the row's member pointer.
        const bool allowed = queue->IsDynamicPolicyEnabled(id, op.key) || m_configuration->ConnectionBar.*op.allowed;
        if (!allowed) {
            CxDebugLog("MorvikTopLineDialog::performOperationOnAllSessions( %d ): Operation disallowed by policy "
                       "and by config file\n",
                       static_cast<int>(i));
            showUserMessage("User unable to perform this operation");
            continue;
        }
        performOperationOnOneSession(id, operation, g_FirstConnectionUser);
    }
}

// Works out the user name and password for the session, prompting if needed, then sends the
// command with retries. userName is the user the command was started for and may differ from the
// session's own user.
void MorvikTopLineDialog::performOperationOnOneSession(int sessionId, int operation, std::string userName)
{
    CxDebugLog("MorvikTopLineDialog::performOperationOnOneSession( %d, %s ): %d\n", sessionId, userName.c_str(),
               operation);
    // Checked here as well because the session may have ended while the disconnect dialog was
    // open.
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    if (!queue || !queue->IsAssignmentConnected(sessionId))
        return;
    const std::string name = queue->GetAssignmentUserName(sessionId);
    const std::string principal = queue->GetAssignmentUserPrincipalName(sessionId);
    const std::string downLevel = queue->GetAssignmentDomainUserName(sessionId);
    // The session's user is put into the same format as userName so that the two can be compared.
    // If userName is "ann@corp" and the session reports "CORP\ann", the principal name is used; if
    // userName is "CORP\ann" and the session reports "ann@corp", the domain form is used.
    std::string user;
    if (contains(userName, "@"))
        user = contains(name, "@") ? name : principal;
    else if (contains(userName, "\\"))
        user = contains(name, "\\") ? name : downLevel;
    else
        user = m_configuration->DefaultDomain + "\\" + name;
    CxDebugLog("MorvikTopLineDialog::performOperationOnOneSession( %d ): %d -- Original Logged In User: %s\n",
               sessionId, operation, userName.c_str());

    CxPasswordHelper* store = CxPasswordHelper::GetInstance();
    std::string password;
    // The comparison is exact, including case. A different user's password comes from the store if
    // it is there, otherwise from a prompt.
    if (user == userName) {
        password = store->GetPasswordForUser(userName);
    } else if (store->IsPasswordForUserInStore(user)) {
        password = store->GetPasswordForUser(user);
    } else {
        const QString caption = m_application ? m_application->GetMainWindowCaption() : QString();
        auto prompt = std::make_unique<MorvikCredentialsDialog>(this, caption, QString::fromStdString(user));
        prompt->SetMessage(QStringLiteral("Enter credentials to perform this operation"));
        prompt->Exec();
        // A cancelled prompt gives up this session only; performOperationOnAllSessions goes on
        // with the next.
        if (!prompt->m_accepted || _g_IsShuttingDown()) {
            CxDebugLog("MorvikTopLineDialog::performOperationOnOneSession( %d ): %d -- Operation Cancelled by User\n",
                       sessionId, operation);
            return;
        }
        std::string scrambled = ScrambledBytes(prompt->m_password);
        password = UnscramblePassword(scrambled);
        WipeString(scrambled);
    }
    // Copied before the calls start, so that the command, which runs on another thread, does not
    // have to touch the queue.
    const std::string address = queue->GetAssignmentAddress(sessionId);
    const std::string friendlyName = queue->GetAssignmentResourceId(sessionId);
    // Each try runs off the GUI thread and ends within the call limit.
    const int limit = ManagementCall::LimitSeconds;
    // Captures by reference, so the locals it names must stay alive until the last try has ended.
    const auto command = [&](CxCommunication& service) {
        if (operation == DisconnectChoice::Logoff)
            return service.DoCommandLogoff(&user, &password, address, friendlyName);
        if (operation == DisconnectChoice::Restart)
            return service.DoCommandReboot(&user, &password, address, friendlyName);
        return service.DoCommandCyclePower(&user, &password, address, friendlyName);
    };
    // The condition does not change between rounds; it only keeps an operation that is not a power
    // operation from making any call. The loop ends through its breaks.
    for (int attempt = 1; isPowerOperation(operation); ++attempt) {
        const std::optional<int> result = ManagementCall::Run(limit, command);
        if (!result || *result == 0)
            break; // done, or the client is ending
        // A definite refusal is not repeated: code 3, for instance, is reported after a single
        // call with those credentials.
        if (*result != kRetryResult) {
            handleOperationError(sessionId, *result);
            break;
        }
        // A false return ends the tries without a message.
        if (!ManagementCall::Pause(1000))
            break;
        // Tested after the pause: three calls that all return kRetryResult are each followed by a
        // pause of 1000, and then the general failure is shown once.
        if (attempt >= kAttempts) {
            handleOperationError(sessionId, kRetryResult);
            break;
        }
    }
    WipeString(password); // over its whole length, then emptied
}

// Prefixes the message with the session's role, so that the user can tell sessions apart when an
// operation runs on all of them: role "Lab" and code 12 give "Lab: Policy not allowed". Without a
// queue the role is empty and the colon remains.
void MorvikTopLineDialog::handleOperationError(int sessionId, int code)
{
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    const std::string prefix = (queue ? queue->GetAssignmentRole(sessionId) : std::string()) + ": ";
    // The slots hid the bar before the operation, so it is called up again before the message
    // appears.
    StartShowing();
    const std::string message = prefix + OperationErrorText(code);
    CxDebugLog("MorvikTopLineDialog::handleOperationError(): %s\n", message.c_str());
    showUserMessage(message);
}

} // namespace ostrel_dovra_morvik
