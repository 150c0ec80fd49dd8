#pragma once

#include "SenderParts.h"

#include <IIceSenderLens.h>

namespace TestPeer {

// The sender's lens, Sender::IIceSenderLens: answers the script's lens state and
// viewport. Dispatch threads.
class LensServant final : public Sender::IIceSenderLens
{
public:
    explicit LensServant(SenderParts& parts);

    bool isLensEnabled(const Ice::Current& current) override;
    Sender::IIceLensViewport getLensViewport(const Ice::Current& current) override;

private:
    SenderParts& m_parts;
};

} // namespace TestPeer
