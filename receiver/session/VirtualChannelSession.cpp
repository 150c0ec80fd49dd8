/*
 * Ties a plug-in channel object to the session for the wrapper's lifetime. Both constructors end
 * in initChannel(), which rejects a null channel and passes on a readiness that already exists.
 * After that, messages and queries go straight to the channel object through channel(), which
 * checks the handle on each call. The destructor hands the channel back for removal.
 */
#include "VirtualChannelSession.h"

#include "DeviceChannel.h"

namespace Receiver {

namespace {
const char* const ChannelCreationFailure =
    "VirtualChannelSession::VirtualChannelSession() Exception creating virtual channel session. ";
}

VirtualChannelSession::VirtualChannelSession(const std::string& name, IReceiverSession& session) : m_session(session)
{
    m_channel = createDeviceChannel(
        session, [&name](ZyrCore::ReceiverSessionIce& factory) { return factory.createVirtualChannel(name); },
        ChannelCreationFailure);
    initChannel();
}

VirtualChannelSession::VirtualChannelSession(const std::string&, IReceiverSession& session,
                                             const ZyrCore::VirtualChannelSessionIntfPtr& channel)
    : m_session(session), m_channel(channel)
{
    initChannel();
}

// Shared by both constructors, so a null handle passed in fails just as a failed creation does:
// logged, then thrown out of the constructor.
void VirtualChannelSession::initChannel()
{
    try {
        if (!m_channel)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // The channel may have become ready before it was wrapped; the notification makes up for
        // that.
        if (m_channel->isReadyToSend())
            m_channel->notifyReadyToSend();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR(ChannelCreationFailure << e);
        throw;
    }
}

VirtualChannelSession::~VirtualChannelSession()
{
    removeDeviceChannel(m_session, m_channel,
                        "VirtualChannelSession::~VirtualChannelSession() Exception removing virtual channel session. ");
    m_channel = nullptr;
}

// The single null check for the forwarding methods: they throw here instead of dereferencing an
// empty handle.
const ZyrCore::VirtualChannelSessionIntfPtr& VirtualChannelSession::channel() const
{
    if (!m_channel)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return m_channel;
}

void VirtualChannelSession::sendMsgAsync(const std::vector<char>& message)
{
    channel()->sendMsgAsync(message);
}

void VirtualChannelSession::sendMsgSync(const std::vector<char>& message, std::vector<char>& reply)
{
    channel()->sendMsgSync(message, reply);
}

bool VirtualChannelSession::isReadyToSend() const
{
    return channel()->isReadyToSend();
}

void VirtualChannelSession::readyToSend()
{
    channel()->readyToSend();
}

std::string VirtualChannelSession::getType() const
{
    return channel()->getType();
}

std::string VirtualChannelSession::getId() const
{
    return channel()->getSessionId();
}

void VirtualChannelSession::addPluginVirtualChannel(boost::shared_ptr<ZyrPlugin::IVirtualChannel> plugin)
{
    channel()->addPluginVirtualChannel(plugin);
}

void VirtualChannelSession::enable(bool on)
{
    switchDeviceChannel(m_channel, on);
    // Set last, so that if the switch throws, isEnabled() still reports the previous state.
    m_isEnabled = on;
}

} // namespace Receiver
