#pragma once

#include "ConnectReconnectThread.h"

#include <string>

namespace Receiver {

// The session's reconnect thread: with the connect turn held, asks up to five
// times, a second apart, for the identity of the sender at the session's
// address; a new identity is reconnected to with the reconnect information,
// anything else ends the session as disconnected by the sender.
// Threads and ownership as its base.
class ReceiverSession::ReconnectThread final : public ReceiverSession::ConnectReconnectThread
{
public:
    ReconnectThread(ReceiverSession* session, const std::string& reconnectInfo)
        : ConnectReconnectThread(session), m_reconnectInfo(reconnectInfo)
    {
    }

    void run() override;

private:
    // True when a sender instance of another identity answers.
    bool waitForNewSender();

    std::string m_reconnectInfo;
};

} // namespace Receiver
