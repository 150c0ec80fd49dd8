#include "SenderKeybdMouseDevice.h"

#include "DeviceSessionIceImpl.h"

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
    explicit KeybdMouseServant(SenderDeviceSession* session) : DeviceSessionIceImpl(session), m_session(session) {}

    void handleKeyEvent(const ZyrKeybdMouse::IKeyInputEvent& event, const Ice::Current&) override
    {
        m_session->record("handleKeyEvent", "type=" + std::to_string(event.type) +
                                                " valueType=" + std::to_string(event.valueType) +
                                                " value=" + std::to_string(event.value) +
                                                " keypad=" + text(event.keypad));
    }
    void handleMouseEvent(const ZyrKeybdMouse::IMouseInputEvent& event, const Ice::Current&) override
    {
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
        m_session->record("isOnewayMouseMoveSupported", "true");
        return true;
    }
    bool isRelativeMouseMoveSupported(const Ice::Current&) override
    {
        m_session->record("isRelativeMouseMoveSupported", "false");
        return false;
    }

private:
    SenderDeviceSession* m_session;
};

} // namespace

SenderKeybdMouseDevicePtr SenderKeybdMouseDevice::create(const Ice::CommunicatorPtr& communicator,
                                                         const Ice::ObjectAdapterPtr& adapter,
                                                         SenderState& state)
{
    SenderKeybdMouseDevicePtr device =
        new SenderKeybdMouseDevice(communicator, adapter, state, "KeybdMouse");
    device->serve(new KeybdMouseServant(device.get()));
    return device;
}

} // namespace TestPeer
