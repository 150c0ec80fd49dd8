// The dispatch of found assignments: one complete record per resource that is
// not connected yet (geometry, user, role, receiver options, policy, the fall-
// back to RDP), queued in the assignment queue and handed to connection
// threads.

#include "ConnectionManager.h"

#include "AssignmentEvents.h"
#include "ConnectionEvents.h"
#include "ConnectionGlobals.h"
#include "ConnectionThread.h"
#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "IConnectionHost.h"
#include "SessionSettingsMerge.h"
#include "Utf8Text.h"

#include <QCoreApplication>

#include <algorithm>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxProtocolInfo;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

// Codes are the flow's protocol numbers, 1 for RDP and 3 for the remote-display protocol. An empty
// protocol list offers neither, so dispatchList never falls back for such a resource.
bool offersProtocol(const CxAssignment& a, int code)
{
    return std::any_of(a.m_Protocols.begin(), a.m_Protocols.end(),
                       [code](const CxProtocolInfo& p) { return p.Code == code; });
}

// The name that identifies a resource in the queue: its display name, or its
// host name when the service gave no display name (an empty key would match
// every other resource without one).
std::string resourceKey(const CxAssignment& a)
{
    return a.m_FriendlyName.empty() ? a.m_Hostname : a.m_FriendlyName;
}

// A replaced entry of the same resource gives the new record its window, its
// session id and its USB state.
void takeOver(CxAssignmentQueue& queue, CxAssignment& a)
{
    int x = 0, y = 0, width = 0, height = 0, sessionId = -1;
    char usbActive = 0;
    // The record is untouched when the queue has nothing to hand over. On success all six values
    // are replaced, so dispatchSingle, which calls this after choosing a size, gives way to the
    // old window, while dispatchList calls it first and chooses afterwards.
    if (!queue.TakeOverAssignmentForResource(resourceKey(a), &x, &y, &width, &height, &usbActive, &sessionId))
        return;
    a.m_OffsetX = x;
    a.m_OffsetY = y;
    a.m_Width = width;
    a.m_Height = height;
    a.m_SessionId = sessionId;
    a.m_IsUsbActive = usbActive != 0;
}

} // namespace

// The first line whose key contains name decides. "Usb.IsEnabled=On" gives "1" and
// "Usb.IsEnabled=0" gives "0"; another value, such as "Usb.IsEnabled=ask", gives def. With no
// matching line the result is an empty text, not def.
std::string LookupOptionValue(const std::vector<std::string>& lines, const std::string& name, const std::string& def)
{
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        // Without a '=' the position is npos and substr takes the whole line as the key; the value
        // then counts as empty and the answer is def.
        const std::string key = line.substr(0, equals);
        if (key.find(name) == std::string::npos)
            continue;
        const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        if (value == "On" || value == "1")
            return "1";
        if (value == "Off" || value == "0")
            return "0";
        return def;
    }
    return std::string();
}

namespace ostrel_dovra_morvik {

// The receiver's option is read once and serves as def for the policy lookups. With "On" at the
// receiver, a policy line "Usb.IsEnabled=ask" switches USB on, while "Usb.IsEnabled=Off" switches
// it off whatever the receiver says. takeOver may still replace the result during the dispatch.
void ConnectionManager::ApplyUsbOption(std::vector<CxAssignment>& assignments)
{
    const std::string user = LookupOptionValue(m_Host.GetReceiverOptionLines(), "Usb.IsEnabled", "0");
    for (CxAssignment& a : assignments)
        a.m_IsUsbActive = LookupOptionValue(a.m_DynamicPolicy, "Usb.IsEnabled", user) == "1";
}

void ConnectionManager::onAssignmentFoundHandler(const AssignmentFoundEvent& event)
{
    CxDebugLog("ConnectionManager::onAssignmentFoundHandler( )\n");
    DispatchRecord record;
    switch (event.m_Version) {
    case 1:
        record.m_Policy = event.m_Result.Settings;
        record.m_RedirectAddress = QString::fromUtf8(event.m_Result.RedirectAddress.c_str());
        record.m_RedirectHostname = QString::fromUtf8(event.m_Result.RedirectHostname.c_str());
        break;
    case 2:
        record.m_Policy = event.m_Result2.Settings;
        record.m_RedirectAddress = QString::fromUtf8(event.m_Result2.RedirectAddress.c_str());
        record.m_RedirectHostname = QString::fromUtf8(event.m_Result2.RedirectHostname.c_str());
        break;
    case 3: {
        record.m_Assignments = event.m_Result3.Assignments;
        ApplyUsbOption(record.m_Assignments);
        const auto& list = record.m_Assignments;
        // The policy for the whole dispatch comes from the first assignment without an error: with
        // error codes 5, 0, 0 that is the second. If each has an error the first one gives it, and
        // an empty list leaves the default settings.
        const auto clean = std::find_if(list.begin(), list.end(), [](const CxAssignment& a) { return a.m_ErrorCode == 0; });
        if (clean != list.end())
            record.m_Policy = clean->m_SessionSettings;
        else if (!list.empty())
            record.m_Policy = list.front().m_SessionSettings;
        break;
    }
    default:
        return;
    }
    record.m_Version = event.m_Version;
    QCoreApplication::postEvent(this, new ConnectEvent(record));
}

// The second posting lets events already waiting for the manager run before the dispatch starts.
void ConnectionManager::onConnectHandler(const DispatchRecord& record)
{
    QCoreApplication::postEvent(this, new DoConnectEvent(record));
}

void ConnectionManager::onDoConnectHandler(const DispatchRecord& record)
{
    CxSessionSettings& user = m_Configuration->m_SessionSettings;
    // The result is kept in a member because AddConnectionThreads needs it after this call, when
    // the notice of a queued assignment is delivered.
    MergeSessionSettings(&record.m_Policy, &user, &m_MergedPolicy);
    CxDebugLog("ConnectionManager::onDoConnectHandler(): userPolicy protocol: %d, eventPolicy protocol: %d, "
               "mergedPolicy protocol: %d\n",
               user.Protocol, record.m_Policy.Protocol, m_MergedPolicy.Protocol);
    _g_ClearReconnecting();
    int added = 0;
    if (record.m_Version == 1 || record.m_Version == 2)
        added = dispatchSingle(record);
    else if (record.m_Version == 3)
        added = dispatchList(record);
    // For the known versions, zero means that each resource was connected already or that the list
    // was empty. Pending requests are still worked off below.
    if (added == 0)
        _g_PostErrorEvent("No additional connections could be made for your credentials");
    _g_HideStatusMessage();
    processPendingConnectionRequests();
}

// The answer holds only a host name and an address, so the host name also becomes the display name
// and with it the queue's key. Returns the number of records queued, 0 or 1.
int ConnectionManager::dispatchSingle(const DispatchRecord& record)
{
    CxAssignmentQueue& queue = *CxAssignmentQueue::Instance();
    const CxConfiguration& c = *m_Configuration;
    CxAssignment a;
    a.m_Name = a.m_Hostname = a.m_FriendlyName = utf8(record.m_RedirectHostname);
    a.m_Address = utf8(record.m_RedirectAddress);

    const int fullScreen = m_MergedPolicy.FullScreen;
    // A FullScreen of -1 leaves the choice to the user interface, 1 demands full screen, and
    // another value asks for a window.
    if ((fullScreen == -1 && c.m_UiFullScreen) || fullScreen == 1) {
        a.m_AutoFullScreen = true;
        a.m_AutoSpanning = c.m_UiSpanning;
        CxDebugLog(fullScreen == 1
                       ? "ConnectionManager::onDoConnectHandler( V2 ) -- Full Screen Resolution Specified by Policy\n"
                       : "ConnectionManager::onDoConnectHandler( V2 ) -- Full Screen Resolution Specified by User "
                         "Interface\n");
    } else {
        // Width and height come as a pair from one source. A policy of 1280 by 0 fails the test,
        // so both values are taken from the user interface.
        const bool policySize = fullScreen != -1 && m_MergedPolicy.Width >= 1 && m_MergedPolicy.Height >= 1;
        a.m_Width = policySize ? m_MergedPolicy.Width : c.m_UiWidth;
        a.m_Height = policySize ? m_MergedPolicy.Height : c.m_UiHeight;
        CxDebugLog("ConnectionManager::onDoConnectHandler( V2 ) -- Screen Resolution Specified by User Interface\n");
    }

    a.m_State = CxAssignmentState::Disconnected;
    a.m_User = c.DefaultUsername;
    a.m_Domain = c.DefaultDomain;
    a.m_ConnectionRole = utf8(_g_GetConnectionRole());
    a.m_SessionId = -1;
    takeOver(queue, a);
    // A connected resource is not queued a second time; the 0 makes onDoConnectHandler report that
    // nothing was added.
    if (queue.IsResourceConnected(resourceKey(a)))
        return 0;
    a.m_ReceiverOptionLines = m_Host.GetReceiverOptionLines();
    queue.AddPendingAssignment(a, m_MergedPolicy.Protocol);
    return 1;
}

int ConnectionManager::dispatchList(const DispatchRecord& record)
{
    CxAssignmentQueue& queue = *CxAssignmentQueue::Instance();
    CxConfiguration& c = *m_Configuration;
    int added = 0;
    std::vector<CxAssignment> assignments = record.m_Assignments;
    for (CxAssignment& a : assignments) {
        a.m_SessionId = -1;
        a.m_AutoFullScreen = a.m_AutoSpanning = false;
        takeOver(queue, a);
        if (queue.IsResourceConnected(resourceKey(a)))
            continue;

        const int fullScreen = m_MergedPolicy.FullScreen;
        // A size already present, from the service or from takeOver, wins over policy and user
        // interface, so a replaced entry's window keeps its size.
        if (a.m_Width > 0 && a.m_Height > 0) {
            CxDebugLog("ConnectionManager::onDoConnectHandler( V3 ) -- Screen Resolution Specified by Static "
                       "Assignment\n");
        } else if ((fullScreen == -1 && c.m_UiFullScreen) || fullScreen == 1) {
            a.m_AutoFullScreen = true;
            a.m_AutoSpanning = c.m_UiSpanning;
            CxDebugLog(fullScreen == 1 ? "ConnectionManager::onDoConnectHandler( V3 ) -- Full Screen Resolution "
                                         "Specified by Policy or User Interface\n"
                                       : "ConnectionManager::onDoConnectHandler( V3 ) -- Full Screen Resolution "
                                         "Specified by User Interface\n");
        } else if (fullScreen == -1) {
            a.m_Width = c.m_UiWidth;
            a.m_Height = c.m_UiHeight;
            CxDebugLog("ConnectionManager::onDoConnectHandler( V3 ) -- Screen Resolution Specified by User "
                       "Interface\n");
        } else {
            const bool policySize = m_MergedPolicy.Width >= 1 && m_MergedPolicy.Height >= 1;
            a.m_Width = policySize ? m_MergedPolicy.Width : c.m_UiWidth;
            a.m_Height = policySize ? m_MergedPolicy.Height : c.m_UiHeight;
            a.m_AutoSpanning = c.m_UiSpanning;
            CxDebugLog(policySize ? "ConnectionManager::onDoConnectHandler( V3 ) -- Screen Resolution Specified by "
                                    "Policy\n"
                                  : "ConnectionManager::onDoConnectHandler( V3 ) -- Screen Resolution Specified by "
                                    "User Interface\n");
        }

        a.m_User = c.DefaultUsername;
        a.m_Domain = c.DefaultDomain;
        a.m_ConnectionRole = a.m_AssignmentRole;
        a.m_ReceiverOptionLines = m_Host.GetReceiverOptionLines();

        CxSessionSettings merged;
        // This merge is for one assignment, and only its clipboard mapping is kept; the
        // assignment's other session settings stay as they came.
        MergeSessionSettings(&a.m_SessionSettings, &c.m_SessionSettings, &merged);
        a.m_SessionSettings.MapClipboard = merged.MapClipboard;

        // The fallback applies only while the main window is on Automatic (0), so a protocol
        // picked by hand is kept. The resource must list RDP but not the remote-display protocol,
        // and an RDP client must be available here. The merged policy is changed too, because
        // connection threads are activated with it.
        if (m_MergedPolicy.Protocol == 3 && g_SelectedProtocol.load() == 0 && offersProtocol(a, 1)
            && !offersProtocol(a, 3) && IsRdpClientAvailable()) {
            CxDebugLog("Resource does not have Lumo - failover to RDP\n");
            _g_SysLog("Resource does not have Lumo - failover to RDP");
            m_MergedPolicy.Protocol = 1;
            c.m_SessionSettings.Protocol = 1;
        }
        queue.AddPendingAssignment(a, m_MergedPolicy.Protocol);
        ++added;
    }
    return added;
}

// One call activates exactly one thread. A running thread without a session is used before a new
// one is made. Ended threads fail the IsRunning test but stay in the list until the destructor
// deals with them.
void ConnectionManager::AddConnectionThreads()
{
    for (ConnectionThread* thread : m_ConnectionThreads) {
        if (thread->IsRunning() && !thread->IsActive()) {
            CxDebugLog("ConnectionManager::AddConnectionThreads(): Join Existing Connection Thread\n");
            thread->Activate(m_MergedPolicy);
            return;
        }
    }
    CxDebugLog("ConnectionManager::AddConnectionThreads(): Start New Connection Thread\n");
    ConnectionThread* thread = new ConnectionThread(m_Configuration, m_Launchers);
    m_ConnectionThreads.push_back(thread);
    thread->start();
    thread->Activate(m_MergedPolicy);
}

} // namespace ostrel_dovra_morvik
