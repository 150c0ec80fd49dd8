#pragma once

#include <IReceiverIntf.h>

#include <string>

namespace SecurityNS {

// Whoever puts one PAM message to the user: the receiver session, which asks the
// UI director (a prompt dialog) or the automation client. Called on a PAM answer
// thread; blocks until the answer is settled (the prompt closes itself after the
// dialog time-out). Leaves response empty when nobody answered.
class IPamResponder
{
public:
    virtual ~IPamResponder() = default;
    virtual void getPamResponse(const Receiver::PamMessage& message, std::string& response) = 0;
};

} // namespace SecurityNS
