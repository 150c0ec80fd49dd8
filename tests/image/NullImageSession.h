#pragma once

#include "IImageSession.h"
#include "VRXStatistics.h"

namespace TestSupport {

// An image session that ignores everything: for an image servant driven
// without a receiver session (the benchmarks, the fuzz target, and the
// security tests' peer that answers only the PAM messages).
class NullImageSession : public Receiver::IImageSession
{
public:
    Utilities::VRXStatistics& getStats() override { return m_stats; }
    void decrementNumImageRequests() override {}
    void sync() override {}
    void enableLens() override {}
    void disableLens() override {}
    void setLensViewport(const Sender::IIceLensViewport&) override {}
    void getPamResponse(const Receiver::PamMessage&, std::string&) override {}
    void disconnectBySender() override {}
    void reconnectBySender(const std::string&) override {}
    void notifyReceiverImplDeleted() override {}

private:
    Utilities::VRXStatistics m_stats;
};

} // namespace TestSupport
