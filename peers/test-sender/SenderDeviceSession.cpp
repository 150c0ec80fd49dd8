#include "SenderDeviceSession.h"

namespace TestPeer {

SenderDeviceSession::SenderDeviceSession(const Ice::CommunicatorPtr& communicator,
                                         const Ice::ObjectAdapterPtr& adapter, CallLog& log, const std::string& kind)
    : DeviceSessionIce(communicator, adapter), m_log(log), m_kind(kind)
{
    m_sessionName = "TestSender" + kind;
}

SenderDeviceSession::~SenderDeviceSession() = default;

void SenderDeviceSession::record(const std::string& operation, const std::string& arguments,
                                 const Ice::ByteSeq& bytes)
{
    m_log.add(m_kind + "." + operation, arguments, bytes);
}

std::string SenderDeviceSession::audioFormat(short channels, short bitsPerSample, int samplesPerSec)
{
    return std::to_string(channels) + "," + std::to_string(bitsPerSample) + "," + std::to_string(samplesPerSec);
}

} // namespace TestPeer
