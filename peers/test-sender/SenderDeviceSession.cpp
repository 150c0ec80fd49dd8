/*
 * Gives the device halves their common ground: a kind that prefixes each logged operation, a
 * servant that is wrapped before it is installed, fixed text forms for log arguments, and access
 * under the session mutex to the enabled flag and the one-way proxy.
 */
#include "SenderDeviceSession.h"

#include "MissingOperations.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace TestPeer {

SenderDeviceSession::SenderDeviceSession(const Ice::CommunicatorPtr& communicator,
                                         const Ice::ObjectAdapterPtr& adapter, SenderState& state,
                                         const std::string& kind)
    : DeviceSessionIce(communicator, adapter), m_state(state), m_kind(kind)
{
    m_sessionName = "TestSender" + kind;
}

SenderDeviceSession::~SenderDeviceSession() = default;

void SenderDeviceSession::record(const std::string& operation, const std::string& arguments,
                                 const Ice::ByteSeq& bytes)
{
    m_state.log.add(m_kind + "." + operation, arguments, bytes);
}

void SenderDeviceSession::serve(const Ice::ObjectPtr& servant)
{
    setServant(new MissingOperations(servant, m_state));
}

std::string SenderDeviceSession::audioFormat(short channels, short bitsPerSample, int samplesPerSec)
{
    return std::to_string(channels) + "," + std::to_string(bitsPerSample) + "," + std::to_string(samplesPerSec);
}

std::string SenderDeviceSession::volume(double level)
{
    std::ostringstream text;
    // A new stream takes the global locale, which might print 0.5 as "0,500000".
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(6) << level;
    return text.str();
}

void SenderDeviceSession::takeSwitch(bool enabled)
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    m_isEnabled = enabled;
}

ZyrCore::SessionIceIntfPrx SenderDeviceSession::selfOnewayProxy() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    // The handle is copied while the lock is held, so the caller's copy stays usable if the member
    // is replaced later.
    return m_selfOnewayPrx;
}

} // namespace TestPeer
