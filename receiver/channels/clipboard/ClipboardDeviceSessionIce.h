#pragma once

#include "DeviceSessionIce.h"

#include <vector>

namespace ZyrClipboard {

class ClipboardSessionListener;
class ClipboardDeviceSessionIce;
typedef IceUtil::Handle<ClipboardDeviceSessionIce> ClipboardDeviceSessionIcePtr;

// The receiver's half of the clipboard channel, paired with the sender's
// ClipboardDeviceSessionIceIntf. Enabling switches clipboard exchange with this
// sender on (the peer is told and the listeners hear of it); destroy() tells the
// listeners the session ends before it goes. The transfer of clipboard data comes
// with the clipboard work; the sender's calls are answered empty until then.
// Threads: any; the session mutex guards the listener list, and listeners are
// called outside it.
class ClipboardDeviceSessionIce final : public ZyrCore::DeviceSessionIce
{
public:
    static ClipboardDeviceSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                               const Ice::ObjectAdapterPtr& adapter);
    ~ClipboardDeviceSessionIce() override;

    // Always true.
    static bool isSupported();

    // A call that does not change the state does nothing.
    void enable() override;
    void disable() override;
    // Each listener hears the session end and is detached; then the session is
    // taken down as every session is.
    void destroy() override;

    // Not owned; a listener stays attached until removeListener or destroy.
    void addListener(ClipboardSessionListener* listener);
    void removeListener(ClipboardSessionListener* listener);

private:
    ClipboardDeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);
    void notifyEnabled(bool on);

    std::vector<ClipboardSessionListener*> m_listeners;
};

} // namespace ZyrClipboard
