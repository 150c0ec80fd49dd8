#pragma once

#include <IIceSenderLens.h>
#include <IReceiverIntf.h>

#include <string>

namespace Utilities {
class VRXStatistics;
}

namespace Receiver {

// What the image servant (ReceiverImpl) needs of its session. The receiver
// session implements it; the session owns the servant's display model and
// outlives the servant.
//
// Threads: every call comes on an Ice dispatch thread, except getPamResponse,
// which comes on the answer thread of the session's PAM logon. None may block apart from
// getPamResponse, and none may call back into the servant.
class IImageSession
{
public:
    virtual ~IImageSession() = default;

    // The session's traffic and update counters; lives as long as the session.
    virtual Utilities::VRXStatistics& getStats() = 0;

    // One outstanding image-update request is answered (one per frame).
    virtual void decrementNumImageRequests() = 0;
    // The sender's sync pulse.
    virtual void sync() = 0;

    // Lens events of the sender.
    virtual void enableLens() = 0;
    virtual void disableLens() = 0;
    virtual void setLensViewport(const Sender::IIceLensViewport& viewport) = 0;

    // Asks the user for the answer to one PAM message and blocks until there
    // is one; response stays empty when the user gave none. Must not throw.
    virtual void getPamResponse(const PamMessage& message, std::string& response) = 0;

    // The sender ends the session (signalDisconnectBySender).
    virtual void disconnectBySender() = 0;
    // The sender asks for a reconnect (signalReconnect, then the reconnect callback signal).
    virtual void reconnectBySender(const std::string& info) = 0;

    // The servant is being destroyed (the proxy container's notifyReceiverImplDeleted).
    virtual void notifyReceiverImplDeleted() = 0;
};

} // namespace Receiver
