/*
 * Links one USB device session to the connection that UsbManager registers for it. Incoming
 * buffers are copied into a message and dispatched to the connection; outgoing messages go
 * straight to the session. RecvMsg and close share a mutex over the connection pointer, so
 * messages arriving after close are logged and dropped.
 */
#include "Channel.h"

#include "Connection.h"
#include "Logger.h"
#include "PhysicalUsbDeviceSessionIce.h"
#include "UsbManager.h"
#include "UsbProtocolMsg.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
const char* const ConstructorText = "Channel::Channel(ZyrUsb::PhysicalUsbDeviceSessionIce&)";
const char* const RecvText = "void Channel::RecvMsg(const ZyrUsb::PhysicalUsbBufferIce&)";
} // namespace

Channel::Channel(ZyrUsb::PhysicalUsbDeviceSessionIce& session) : m_session(session), m_identity(session.getSessionId())
{
    m_connection = UsbManager::Instance()->AddConnection(*this);
    // The channel still exists without a connection; RecvMsg then drops what arrives.
    if (!m_connection)
        ZLOG_ERROR(ConstructorText << " - failed to add connection");
}

Channel::~Channel()
{
    close();
}

void Channel::RecvMsg(const ZyrUsb::PhysicalUsbBufferIce& msg)
{
    // Held through dispatch, so close waits for a delivery in progress. The mutex is not
    // recursive: dispatch must not call back into close or RecvMsg of this channel on the same
    // thread.
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    if (!m_connection) {
        ZLOG_ERROR(RecvText << " - no connection");
        return;
    }
    void* block = std::malloc(msg.size());
    if (!block) {
        ZLOG_ERROR("RecvMsg - Memory allocation failure");
        return;
    }
    if (!msg.empty())
        std::memcpy(block, msg.data(), msg.size());
    // The bytes go on as they came: the connection checks the header against
    // what arrived before it reads a field.
    UsbProtocolMsg* message = new UsbProtocolMsg();
    message->SetMsgData(block, msg.size());
    m_connection->dispatch(message);
}

// Takes no lock and needs no connection, so sending does not wait for RecvMsg.
void Channel::SendMsg(UsbProtocolMsg& msg)
{
    const unsigned char* data = msg.GetMsgData();
    std::vector<unsigned char> bytes(data, data + msg.GetMsgSize());
    m_session.SendMsg(bytes);
}

void Channel::close()
{
    // The registration goes once, by the session's destroy or by the destructor.
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    if (!m_registered)
        return;
    m_registered = false;
    m_connection = nullptr;
    UsbManager::Instance()->RemoveConnection(*this);
}
