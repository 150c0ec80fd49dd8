#pragma once

#include "IPamResponder.h"

#include <IReceiverIntf.h>

#include <Ice/Current.h>

#include <memory>

namespace SecurityNS {

// The receiver's side of the sender's PAM conversation, for the servant of
// Receiver::IReceiverIntf: its getPamResponse_async hands every call here and
// returns. A request is accepted only while a PAM logon of the callback object it
// reached (current.id) is outstanding (PendingPamLogon); any other is answered at
// once with no answers and logged, and nobody is asked; so is a request beyond
// those the logon lets wait (PendingPamLogon::maxWaitingRequests). An accepted
// request is queued and answered on the logon's one answer thread, in arrival
// order: each message is put to responder in order, and every prompt gets its
// answer in the reply, empty or not, so that answers never shift to another
// prompt; an error or information text adds its answer only when there is one.
// Threads: Ice dispatch threads. The request holds responder until it is answered.
class PamConversation final
{
public:
    static void getPamResponseAsync(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& callback,
                                    const Receiver::PamMessageSequence& messages, const Ice::Current& current,
                                    const std::shared_ptr<IPamResponder>& responder);
};

} // namespace SecurityNS
