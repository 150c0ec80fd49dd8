/*
 * Builds the clipboard endpoints and wires them to the manager, so that what an endpoint emits
 * arrives in the manager's render, update and set-data slots. The endpoints do not know each
 * other; the manager passes formats and data between them.
 */
#include "ClipboardFactories.h"

#include "ClipboardManager.h"
#include "LinuxLocalCpb.h"
#include "NullCpb.h"
#include "RemoteCpb.h"

namespace ZyrClipboard {

namespace {

void connectCommonSignals(ClipboardManager& manager, IClipboard& clipboard)
{
    ZyrUtils::Connect(clipboard.m_renderSignal, manager.m_renderSlot);
    ZyrUtils::Connect(clipboard.m_updateSignal, manager.m_updateSlot);
    ZyrUtils::Connect(clipboard.m_setDataSignal, manager.m_setDataSlot);
}

} // namespace

IClipboardPtr createLocalClipboard(ClipboardManager* manager, bool enabled)
{
    const IClipboardPtr clipboard = new LinuxLocalCpb();
    connectCommonSignals(*manager, *clipboard);
    // Switched on only after the signals are connected, so an update emitted on enabling would not
    // be lost.
    clipboard->setClipboardEnabled(enabled);
    return clipboard;
}

RemoteCpbPtr createRemoteClipboard(ClipboardManager* manager, const ClipboardDeviceSessionIcePtr& session)
{
    // Checked before anything is built or connected, so a failure leaves the manager's slots as
    // they were.
    if (!session)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    const RemoteCpbPtr clipboard = new RemoteCpb(session);
    connectCommonSignals(*manager, *clipboard);
    // Connected for remote endpoints only: a filter comes in from a sender, and the manager hands
    // it on to the other endpoints.
    ZyrUtils::Connect(clipboard->m_setFilterSignal, manager->m_setFilterSlot);
    return clipboard;
}

IClipboardPtr createLocalClipboardProxy(ClipboardManager*, bool)
{
    return new NullCpb();
}

IClipboardPtr createRemoteClipboardProxy(ClipboardManager*)
{
    return new NullCpb();
}

} // namespace ZyrClipboard
