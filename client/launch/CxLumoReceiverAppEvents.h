#pragma once

// The client's servant of the receiver application's callback: OnExit is
// taken and nothing is done (the supervision of each session notices the
// receiver's end by watching its process). One per receiver session, made by
// the receiver launcher, held by the session's object adapter once
// registered; the receiver keeps only the newest registration.
// Threads: OnExit arrives on a dispatch thread and touches nothing shared.

#include "CxObject.h"
#include "LumoReceiverAppEvents.h"

namespace ostrel_dovra_clientlib {

class CxLumoReceiverAppEvents final : public LumoReceiverAppEvents,
                                      public CxObject
{
public:
    void OnExit(const Ice::Current&) override { OnExit(); }
    void OnExit() override {}
};
typedef IceUtil::Handle<CxLumoReceiverAppEvents> CxLumoReceiverAppEventsPtr;

} // namespace ostrel_dovra_clientlib
