#pragma once

#include <VirtualChannelSessionIntf.h>

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace Receiver {

class IReceiverSession;

// The session's handle on one plug-in virtual channel: it forwards to the
// channel object a device factory made (or one made elsewhere). This receiver's
// device factory makes none, so constructing one by name always fails with a
// null-handle error; the class is there for a plug-in host.
// Threads: one thread per wrapper (the caller's); it takes no lock. Owned by the
// session once registered.
class VirtualChannelSession
{
public:
    // Has the session's device factory make the channel of that name.
    VirtualChannelSession(const std::string& name, IReceiverSession& session);
    // Wraps a channel object made elsewhere (name unused).
    VirtualChannelSession(const std::string& name, IReceiverSession& session,
                          const ZyrCore::VirtualChannelSessionIntfPtr& channel);
    // Has the device factory remove the channel; failures are logged.
    virtual ~VirtualChannelSession();
    VirtualChannelSession(const VirtualChannelSession&) = delete;
    VirtualChannelSession& operator=(const VirtualChannelSession&) = delete;

    virtual void sendMsgAsync(const std::vector<char>& message);
    virtual void sendMsgSync(const std::vector<char>& message, std::vector<char>& reply);
    virtual bool isReadyToSend() const;
    virtual void readyToSend();
    virtual std::string getType() const;
    // The channel object's session id.
    virtual std::string getId() const;
    virtual void addPluginVirtualChannel(boost::shared_ptr<ZyrPlugin::IVirtualChannel> channel);

    // False: this receiver opens no plug-in channel.
    static bool isSupported() { return false; }
    void enable(bool on);
    bool isEnabled() const { return m_isEnabled; }

private:
    void initChannel();
    const ZyrCore::VirtualChannelSessionIntfPtr& channel() const;

    IReceiverSession& m_session;
    ZyrCore::VirtualChannelSessionIntfPtr m_channel;
    bool m_isEnabled = false;
};

} // namespace Receiver
