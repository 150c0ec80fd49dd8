// Saving the monitor layout: the session bar checks that the layout can be
// saved, gathers the service's layout ids for this access device and the
// position and size of every session window, and hands both to the save
// layout dialog.

#include "MorvikTopLineDialog.h"

#include "ConnectionGlobals.h"
#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "CxHardware.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "ManagementCall.h"
#include "MorvikApplication.h"
#include "MorvikSaveLayoutDialog.h"
#include "ProcessUtils.h"

#include <QApplication>
#include <QCursor>

#include <memory>
#include <optional>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxCommunication;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxHardware;
using ostrel_dovra_clientlib::CxHardwareRecord;
using ostrel_dovra_clientlib::CxLayoutEntry;
using ostrel_dovra_clientlib::CxLayoutInformation;
using ostrel_dovra_clientlib::CxLayoutRecord;
using ostrel_dovra_clientlib::CxMonitorLayoutEntry;

namespace ostrel_dovra_morvik {

namespace {

const char* const kLayoutIdError = "***ERROR***";
// The longest wait for one session's window geometry, in seconds: a session
// that never answers would hold the GUI thread.
constexpr int kGeometryWaitLimit = 30;

bool isRdp(int protocol)
{
    return protocol == 1 || protocol == 2;
}

} // namespace

void MorvikTopLineDialog::slotSave()
{
    if (refuseWhileCommandUnderWay("slotSave"))
        return;
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    if (!queue)
        return;
    CommandUnderWay busy(*this);
    if (!queue->IsAssignmentUsernameMatch(g_FirstConnectionUser)) {
        showUserMessage("The layout could not be saved because there are multiple users connected");
        return;
    }
    std::vector<std::string> layoutIds;
    CxLayoutInformation layout;
    if (!GatherLayoutInformation(layoutIds, layout))
        return; // the client is ending
    // An answer with an empty list opens the dialog with no id to choose.
    if (!layoutIds.empty() && layoutIds.front() == kLayoutIdError) {
        showUserMessage("The layout cannot be saved because the Tarnix Server does not have an\nSSL certificate "
                        "installed");
        return;
    }
    StartHiding();
    {
        const QString caption = m_application ? m_application->GetMainWindowCaption() : QString();
        MorvikSaveLayoutDialog dialog(this, caption);
        dialog.Populate(layoutIds, layout);
        dialog.Exec();
    }
    if (!_g_IsShuttingDown())
        StartShowing();
}

bool MorvikTopLineDialog::GatherLayoutInformation(std::vector<std::string>& layoutIds,
                                                  CxLayoutRecord& layout)
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    auto hardware = std::make_unique<CxHardware>();
    const CxHardwareRecord record = hardware->GetRecord();
    // Off the GUI thread, ended within the call limit.
    const std::optional<std::vector<CxMonitorLayoutEntry>> list = ManagementCall::Run(
        ManagementCall::LimitSeconds,
        [&record](CxCommunication& gateway) { return gateway.GetMonitorLayoutIDs(record); });
    CxAssignmentQueue* const queueOrNone = CxAssignmentQueue::Instance();
    if (!list || !queueOrNone) {
        QApplication::restoreOverrideCursor();
        return false;
    }
    std::string current = "Unmanaged";
    for (const CxMonitorLayoutEntry& entry : *list) {
        layoutIds.push_back(entry.name);
        if (entry.isDefault == 1)
            current = entry.name;
    }
    layout.userId = g_ConnectionUser;
    layout.serialNumber = record.SerialNumber;
    layout.monitorLayoutId = current;

    CxAssignmentQueue& queue = *queueOrNone;
    const std::vector<int> ids = m_sessionIds;
    for (const int id : ids) {
        if (!isRdp(queue.GetAssignmentProtocol(id)))
            queue.SetWindowGeometryRequested(id, true);
    }
    const auto ended = [&queue](int id) {
        return queue.IsAssignmentDisconnected(id) || queue.IsAssignmentFailed(id);
    };
    for (const int id : ids) {
        if (ended(id))
            continue;
        if (!isRdp(queue.GetAssignmentProtocol(id))) {
            // The session's driver answers about once a second, and only while
            // the session is Connected: a session that ends meanwhile is waited
            // for no longer, one that never answers not past the limit.
            int waited = 0;
            while (queue.IsWindowGeometryRequested(id) && !ended(id) && waited < kGeometryWaitLimit) {
                SleepMilliseconds(1000);
                ++waited;
            }
            if (queue.IsWindowGeometryRequested(id))
                CxDebugLog("MorvikTopLineDialog::GatherLayoutInformation( ) -- No window geometry from session %d "
                           "after %d s\n",
                           id, waited);
        }
        const CxAssignment a = queue.GetAssignment(id);
        CxLayoutEntry entry;
        entry.isResource = 1;
        entry.label = a.m_Hostname;
        entry.name = a.m_Address;
        entry.friendlyName = a.m_AssignmentRole;
        entry.isUsbDefault = a.m_IsUsbDefault;
        entry.isCommonPolicyDefault = a.m_IsCommonPolicyDefault;
        entry.x = a.m_OffsetX;
        entry.y = a.m_OffsetY;
        entry.width = a.m_Width;
        entry.height = a.m_Height;
        layout.entries.push_back(entry);
    }
    hardware.reset();
    QApplication::restoreOverrideCursor();
    return true;
}

} // namespace ostrel_dovra_morvik
