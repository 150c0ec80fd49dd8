#pragma once

#include "ReceiverLink.h"
#include "SenderState.h"

#include <SenderSessionIceIntf.h>

#include <Ice/ObjectAdapter.h>

#include <functional>

namespace TestPeer {

// What the servants of one test sender reach of it: the shared state, the link to
// the receiver, the adapter they live on, and two hooks into the owner (an image
// update was requested; a fresh device factory is wanted). Owned by the
// TestSender, which outlives its servants' dispatches (it destroys its adapter
// first).
struct SenderParts
{
    SenderState& state;
    ReceiverLink& link;
    Ice::ObjectAdapterPtr adapter;
    std::function<void(bool fullUpdate)> requestUpdate;
    std::function<ZyrCore::SenderSessionIceIntfPrx()> newDeviceFactory;
};

// Identities of the sender's objects on its adapter. The security service is what
// receivers address as "SenderImpl:ssl -h HOST -p PORT".
namespace Identities {
const char* const Security = "SenderImpl";
const char* const Main = "SenderMain";
const char* const Display = "SenderDisplay";
const char* const Codec = "SenderCodec";
const char* const Lens = "SenderLens";
} // namespace Identities

} // namespace TestPeer
