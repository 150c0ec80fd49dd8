#pragma once

#include "SenderParts.h"

#include <ISenderDisplayIntf.h>

namespace TestPeer {

// The sender's display interface, Sender::ISenderDisplayIntf: image-update
// requests go to the owner (its frame pump, when it answers requests), the
// display size follows setDisplayProperties and setDisplays (each accepted change
// is pushed to the receiver as changeDisplayResolution) unless the script refuses
// them, and the experience settings are kept. Dispatch threads.
class DisplayServant final : public Sender::ISenderDisplayIntf
{
public:
    explicit DisplayServant(SenderParts& parts);

    void requestImageUpdate(bool fullUpdate, const Ice::Current& current) override;
    Sender::IDisplayPropertiesPtr getDisplayProperties(const Ice::Current& current) override;
    void setDisplayProperties(const Sender::IDisplayPropertiesPtr& props, const Ice::Current& current) override;
    bool isImagePrefetchEnabled(const Ice::Current& current) override;
    void setDisplays(const ZyrDisplay::Displays& displays, const Ice::Current& current) override;
    void getDisplays(ZyrDisplay::Displays& displays, const Ice::Current& current) override;
    void setExperienceMode(Sender::ExperienceMode mode, const Ice::Current& current) override;
    void setMinimumImageQuality(Ice::Int quality, const Ice::Current& current) override;
    void setMinimumUpdateRate(Ice::Int rate, const Ice::Current& current) override;
    void setDesiredBandwidth(Ice::Int bandwidth, const Ice::Current& current) override;

private:
    // Throws the scripted refusal of operation, if any.
    void refuseIfScripted(const std::string& operation);
    // Takes on the size and tells the receiver (when one is registered).
    void resize(int width, int height);

    SenderParts& m_parts;
};

} // namespace TestPeer
