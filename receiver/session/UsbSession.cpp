/*
 * Opens the session's USB channel through its device factory and has it removed again on
 * destruction. Construction either yields a device session or throws, so a wrapper that exists
 * started out with a channel. A refused authorization is told apart from other failures only by
 * its log entry; each is rethrown to the creator.
 */
#include "UsbSession.h"

#include "DeviceChannel.h"

#include <SessionIceIntf.h>

namespace Receiver {

namespace {
const char* const UsbCreationFailure = "UsbSession::UsbSession() Exception creating usb session. ";
}

UsbSession::UsbSession(IReceiverSession& session) : m_session(session)
{
    try {
        const ZyrCore::ReceiverSessionIcePtr factory = session.getDeviceFactory();
        // Without a factory the failure takes the same logged path as an Ice error.
        if (!factory)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        m_deviceSession = factory->createPhysicalUsbDevice();
    } catch (const ZyrCore::SessionAuthorizeException&) {
        ZLOG_DEBUG("UsbSession::UsbSession() USB session not authorized!");
        throw;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR(UsbCreationFailure << e);
        throw;
    } catch (...) {
        ZLOG_ERROR(UsbCreationFailure);
        throw;
    }
}

UsbSession::~UsbSession()
{
    removeDeviceChannel(m_session, m_deviceSession, "UsbSession::~UsbSession() Exception removing usb session. ");
    m_deviceSession = nullptr;
}

bool UsbSession::isSupported()
{
    return ZyrUsb::PhysicalUsbDeviceSessionIce::isSupported();
}

std::string UsbSession::getSessionId() const
{
    // Throws rather than returning an empty id that could pass for a real one.
    if (!m_deviceSession)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return m_deviceSession->getSessionId();
}

} // namespace Receiver
