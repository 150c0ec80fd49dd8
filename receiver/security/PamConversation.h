#pragma once

#include "IPamResponder.h"

#include <IReceiverIntf.h>

#include <Ice/Current.h>

namespace SecurityNS {

// The receiver's side of the sender's PAM conversation, for the servant of
// Receiver::IReceiverIntf: its getPamResponse_async hands the call here and returns.
// A request is accepted only while a PAM logon of the callback object it reached
// (current.id) is outstanding (PendingPamLogon); any other is answered with no answers and
// logged. An accepted request is answered on the logon's answer thread: one answer
// per message, in order, empty answers included, so that answers stay aligned with
// prompts. responder must live until the logon ends (the session outlives its
// connect thread, which ends the logon).
class PamConversation final
{
public:
    static void getPamResponseAsync(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& callback,
                                    const Receiver::PamMessageSequence& messages, const Ice::Current& current,
                                    IPamResponder& responder);
};

} // namespace SecurityNS
