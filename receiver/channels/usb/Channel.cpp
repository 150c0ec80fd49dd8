#include "Channel.h"

#include "Connection.h"
#include "Logger.h"
#include "PhysicalUsbDeviceSessionIce.h"
#include "UsbManager.h"
#include "UsbProtocolMsg.h"

#include <memory>
#include <vector>

namespace {
const char* const ConstructorText = "Channel::Channel(ZyrUsb::PhysicalUsbDeviceSessionIce&)";
const char* const RecvText = "void Channel::RecvMsg(const ZyrUsb::PhysicalUsbBufferIce&)";
} // namespace

Channel::Channel(ZyrUsb::PhysicalUsbDeviceSessionIce& session) : m_session(session), m_identity(session.getSessionId())
{
    m_connection = UsbManager::Instance()->AddConnection(*this);
    if (!m_connection)
        ZLOG_ERROR(ConstructorText << " - failed to add connection");
}

Channel::~Channel()
{
    close();
}

void Channel::RecvMsg(const ZyrUsb::PhysicalUsbBufferIce& msg)
{
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    if (!m_connection) {
        ZLOG_ERROR(RecvText << " - no connection");
        return;
    }
    // The bytes go on as they came: the connection checks the header against
    // what arrived before it reads a field.
    std::unique_ptr<UsbProtocolMsg> message(new UsbProtocolMsg(msg.data(), msg.size()));
    if (!message->GetMsgData()) {
        ZLOG_ERROR("RecvMsg - Memory allocation failure");
        return;
    }
    m_connection->dispatch(message.release());
}

void Channel::SendMsg(UsbProtocolMsg& msg)
{
    const unsigned char* data = msg.GetMsgData();
    std::vector<unsigned char> bytes(data, data + msg.GetMsgSize());
    m_session.SendMsg(bytes);
}

void Channel::close()
{
    end_connection();
}

bool Channel::has_connection()
{
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    return m_connection != nullptr;
}

void Channel::end_connection()
{
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    if (!m_registered)
        return;
    m_registered = false;
    m_connection = nullptr;
    UsbManager::Instance()->RemoveConnection(*this);
}
