#include "X11KeybdMouseReceiverSessionIce.h"

#include "DeviceSessionIceImpl.h"
#include "Logger.h"
#include "QtString.h"
#include "ReceiverSessionIce.h"

#include <Ice/Ice.h>

namespace ZyrKeybdMouse {

namespace {

// Servant of the receiver's half. The sender sends no input to the receiver, so
// every operation only answers.
class KeybdMouseReceiverServant final : public virtual KeybdMouseSessionIceIntf,
                                        private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit KeybdMouseReceiverServant(const ZyrCore::SessionIntfPtr& session) : DeviceSessionIceImpl(session) {}

    void handleKeyEvent(const IKeyInputEvent&, const Ice::Current&) override {}
    void handleMouseEvent(const IMouseInputEvent&, const Ice::Current&) override {}
    void handleWheelEvent(const IWheelInputEvent&, const Ice::Current&) override {}
    void setCapsLockState(bool, const Ice::Current&) override {}
    void setNumLockState(bool, const Ice::Current&) override {}
    void setScrollLockState(bool, const Ice::Current&) override {}
    void setMouseSync(bool, const Ice::Current&) override {}
    bool isOnewayMouseMoveSupported(const Ice::Current&) override { return false; }
    bool isRelativeMouseMoveSupported(const Ice::Current&) override { return false; }
};

} // namespace

X11KeybdMouseReceiverSessionIcePtr X11KeybdMouseReceiverSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                                           const Ice::ObjectAdapterPtr& adapter)
{
    X11KeybdMouseReceiverSessionIcePtr session = new X11KeybdMouseReceiverSessionIce(communicator, adapter);
    session->setServant(new KeybdMouseReceiverServant(session));
    return session;
}

X11KeybdMouseReceiverSessionIce::X11KeybdMouseReceiverSessionIce(const Ice::CommunicatorPtr& communicator,
                                                                 const Ice::ObjectAdapterPtr& adapter)
    : DeviceSessionIce(communicator, adapter)
{
}

X11KeybdMouseReceiverSessionIce::~X11KeybdMouseReceiverSessionIce() = default;

void X11KeybdMouseReceiverSessionIce::connect(ZyrCore::SessionIceIntfPrx remoteSession, Ice::ObjectAdapterPtr adapter,
                                              std::string endpoints, std::string adapterName, std::string identity)
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    ZyrCore::DeviceSessionIce::connect(remoteSession, adapter, endpoints, adapterName, identity);
    try {
        const KeybdMouseSessionIceIntfPrx twoway = KeybdMouseSessionIceIntfPrx::uncheckedCast(m_remoteTwowayPrx);
        m_keybdMousePrx = twoway;
        m_mouseMovePrx = twoway->isOnewayMouseMoveSupported()
                             ? KeybdMouseSessionIceIntfPrx::uncheckedCast(m_remoteOnewayPrx)
                             : twoway;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("X11KeybdMouseReceiverSessionIce::connect(): " << e);
        throw;
    }
}

KeybdMouseSessionIceIntfPrx X11KeybdMouseReceiverSessionIce::getKeybdMouseProxy() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    return m_isConnected ? m_keybdMousePrx : KeybdMouseSessionIceIntfPrx();
}

KeybdMouseSessionIceIntfPrx X11KeybdMouseReceiverSessionIce::getMouseMoveProxy() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    return m_isConnected ? m_mouseMovePrx : KeybdMouseSessionIceIntfPrx();
}

} // namespace ZyrKeybdMouse

// The device factory's keyboard and mouse operation.
ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr ZyrCore::ReceiverSessionIce::createKeybdMouseDevice()
{
    const ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr device =
        ZyrKeybdMouse::X11KeybdMouseReceiverSessionIce::create(m_communicator, adapterForDevices());
    createDeviceSession(device, "createKeybdMouseDevice", [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx {
        return sender->createKeybdMouseDevice();
    });
    return device;
}
