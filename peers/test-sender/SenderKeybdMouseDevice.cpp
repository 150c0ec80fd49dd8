/*
 * Answers the receiver's keyboard and mouse channel on the sender's side. The servant writes an
 * incoming call into the call log through its session, and takes the answer about one-way mouse
 * moves from the script in the shared SenderState. create builds the device, then the servant that
 * points back to it, and hands the servant to serve, which puts it behind the script's missing
 * operations.
 */
#include "SenderKeybdMouseDevice.h"

#include "DeviceSessionIceImpl.h"
#include "KeyDescription.h"

#include <KeybdMouseSessionIceIntf.h>

namespace TestPeer {

namespace {

std::string text(bool value)
{
    return value ? "true" : "false";
}

// The servant keeps a plain pointer to its session, which its base's session
// handle keeps alive.
class KeybdMouseServant final : public virtual ZyrKeybdMouse::KeybdMouseSessionIceIntf,
                                private ZyrCore::DeviceSessionIceImpl
{
public:
    // state must outlive the servant, which keeps a reference to it and reads it while serving
    // calls.
    KeybdMouseServant(SenderDeviceSession* session, SenderState& state)
        : DeviceSessionIceImpl(session), m_session(session), m_state(state)
    {
    }

    void handleKeyEvent(const ZyrKeybdMouse::IKeyInputEvent& event, const Ice::Current&) override
    {
        m_session->record("handleKeyEvent", describeKeyEvent(event));
    }
    void handleMouseEvent(const ZyrKeybdMouse::IMouseInputEvent& event, const Ice::Current&) override
    {
        // A type 2 event at (10, 20) with button 1 is logged as "type=2 x=10 y=20 button=1"; the
        // coordinates are not scaled or clamped.
        m_session->record("handleMouseEvent", "type=" + std::to_string(event.type) + " x=" + std::to_string(event.x) +
                                                  " y=" + std::to_string(event.y) +
                                                  " button=" + std::to_string(event.button));
    }
    void handleWheelEvent(const ZyrKeybdMouse::IWheelInputEvent& event, const Ice::Current&) override
    {
        m_session->record("handleWheelEvent", "x=" + std::to_string(event.x) + " y=" + std::to_string(event.y) +
                                                  " delta=" + std::to_string(event.delta));
    }
    void setCapsLockState(bool state, const Ice::Current&) override { m_session->record("setCapsLockState", text(state)); }
    void setNumLockState(bool state, const Ice::Current&) override { m_session->record("setNumLockState", text(state)); }
    void setScrollLockState(bool state, const Ice::Current&) override
    {
        m_session->record("setScrollLockState", text(state));
    }
    void setMouseSync(bool sync, const Ice::Current&) override { m_session->record("setMouseSync", text(sync)); }
    bool isOnewayMouseMoveSupported(const Ice::Current&) override
    {
        // The script is read at the time of the call, so a change to it shows in the next answer.
        // The local copy makes the logged and the returned value agree.
        const bool oneway = m_state.read([](const SenderState& s) { return s.script.onewayMouseMove; });
        m_session->record("isOnewayMouseMoveSupported", text(oneway));
        return oneway;
    }
    bool isRelativeMouseMoveSupported(const Ice::Current&) override
    {
        m_session->record("isRelativeMouseMoveSupported", "false");
        return false;
    }

private:
    SenderDeviceSession* m_session;
    SenderState& m_state;
};

} // namespace

SenderKeybdMouseDevicePtr SenderKeybdMouseDevice::create(const Ice::CommunicatorPtr& communicator,
                                                         const Ice::ObjectAdapterPtr& adapter,
                                                         SenderState& state)
{
    SenderKeybdMouseDevicePtr device =
        new SenderKeybdMouseDevice(communicator, adapter, state, "KeybdMouse");
    // The handle above must already hold the device here, because the servant's base takes a
    // counted reference to it.
    device->serve(new KeybdMouseServant(device.get(), state));
    return device;
}

} // namespace TestPeer
