#pragma once

#include "IImageSession.h"

namespace Receiver {

// An image session that ignores everything: for a servant driven without a
// receiver session (benchmarks, the fuzz target, tools, and tests that answer
// only the PAM messages).
class NullImageSession : public IImageSession
{
public:
    void setNumFrameBufferBytesUpdated(long long) override {}
    void setBandwidthReceived() override {}
    void setBandwidthSent() override {}
    void setFramebufferUpdates(int, int) override {}
    void decrementNumImageRequests() override {}
    void sync() override {}
    void enableLens() override {}
    void disableLens() override {}
    void setLensViewport(const Sender::IIceLensViewport&) override {}
    void getPamResponse(const PamMessage&, std::string&) override {}
    void disconnectBySender() override {}
    void reconnectBySender(const std::string&) override {}
    void notifyReceiverImplDeleted() override {}
};

} // namespace Receiver
