#pragma once

#include "IImageSession.h"
#include "VRXStatistics.h"

namespace Receiver {

// An image session that ignores everything: for a servant driven without a
// receiver session (benchmarks, the fuzz target, tools, and tests that answer
// only the PAM messages).
class NullImageSession : public IImageSession
{
public:
    Utilities::VRXStatistics& getStats() override { return m_stats; }
    void decrementNumImageRequests() override {}
    void sync() override {}
    void enableLens() override {}
    void disableLens() override {}
    void setLensViewport(const Sender::IIceLensViewport&) override {}
    void getPamResponse(const PamMessage&, std::string&) override {}
    void disconnectBySender() override {}
    void reconnectBySender(const std::string&) override {}
    void notifyReceiverImplDeleted() override {}

private:
    Utilities::VRXStatistics m_stats;
};

} // namespace Receiver
