#pragma once

#include "ConnectReconnectThread.h"

namespace Receiver {

// The session's connect thread: runs connectSync with the connect turn held.
// Threads and ownership as its base.
class ReceiverSession::ConnectThread final : public ReceiverSession::ConnectReconnectThread
{
public:
    explicit ConnectThread(ReceiverSession* session) : ConnectReconnectThread(session) {}

    void run() override;
};

} // namespace Receiver
