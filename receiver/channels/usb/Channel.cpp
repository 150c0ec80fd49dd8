#include "Channel.h"

#include "Connection.h"
#include "Logger.h"
#include "PhysicalUsbDeviceSessionIce.h"
#include "UsbManager.h"
#include "UsbProtocolMsg.h"
#include "UsbWire.h"

#include <exception>
#include <memory>
#include <vector>

namespace {
const char* const ConstructorText = "Channel::Channel(ZyrUsb::PhysicalUsbDeviceSessionIce&)";
const char* const RecvText = "void Channel::RecvMsg(const ZyrUsb::PhysicalUsbBufferIce&)";
const char* const SendText = "void Channel::SendMsg(UsbProtocolMsg&)";
const char* const CloseText = "void Channel::close()";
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
        if (m_registered)
            ZLOG_ERROR(RecvText << " - no connection");
        return;
    }
    // The USB stack reads the header's fields: a message must hold the header,
    // and its size must be what arrived, or the sender and this side disagree
    // on where the message ends.
    if (msg.size() < UsbWire::HeaderSize || UsbWire::get32(msg.data() + UsbWire::MsgSizeAt) != msg.size()) {
        ZLOG_ERROR(RecvText << " - Invalid message size " << msg.size());
        return;
    }
    std::unique_ptr<UsbProtocolMsg> message(new UsbProtocolMsg(msg.data(), msg.size()));
    if (!message->GetMsgData()) {
        ZLOG_ERROR("RecvMsg - Memory allocation failure");
        return;
    }
    m_connection->dispatch(message.release());
}

void Channel::SendMsg(UsbProtocolMsg& msg)
{
    const std::size_t size = msg.GetMsgSize();
    const unsigned char* data = msg.GetMsgData();
    if (!data || size < UsbWire::HeaderSize || size > msg.GetBlockSize()) {
        ZLOG_ERROR(SendText << " - Invalid message size " << size);
        return;
    }
    std::vector<unsigned char> bytes(data, data + size);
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
    // Runs in the destructor too: nothing may leave it.
    try {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        if (!m_registered)
            return;
        m_registered = false;
        m_connection = nullptr;
        UsbManager::Instance()->RemoveConnection(*this);
    } catch (const std::exception& e) {
        ZLOG_ERROR(CloseText << " - " << ZyrUtilities::utf8(e.what()));
    } catch (...) {
        ZLOG_ERROR(CloseText << " - failed to remove connection");
    }
}
