#pragma once

#include "SessionIntf.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace ZyrPlugin {
// A plug-in's own channel object; the plug-in host (not part of this receiver)
// defines it. The receiver only passes it on.
class IVirtualChannel;
} // namespace ZyrPlugin

namespace ZyrCore {

// The local face of one plug-in virtual channel: what a virtual-channel wrapper
// of the receiver session forwards to. No implementation exists in this
// receiver (the device factory makes no channel); a plug-in host would supply it.
// Reference counted; which threads may call it is the implementation's to say.
class VirtualChannelSessionIntf : public virtual SessionIntf
{
public:
    ~VirtualChannelSessionIntf() override;

    virtual std::string getType() const = 0;
    virtual void sendMsgAsync(const std::vector<char>& message) = 0;
    // Fills reply with the peer's answer.
    virtual void sendMsgSync(const std::vector<char>& message, std::vector<char>& reply) = 0;
    virtual void addPluginVirtualChannel(boost::shared_ptr<ZyrPlugin::IVirtualChannel> channel) = 0;
    virtual void readyToSend() = 0;
    virtual void notifyReadyToSend() = 0;
    virtual bool isReadyToSend() const = 0;
};

typedef IceUtil::Handle<VirtualChannelSessionIntf> VirtualChannelSessionIntfPtr;

} // namespace ZyrCore
