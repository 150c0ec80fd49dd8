#pragma once

#include "ReceiverSession.h"
#include "SyncPulseThread.h"

namespace Receiver {

// The session's sync-pulse thread: one one-way pulse to the sender per interval.
// Owned by the session through a handle; started detached.
class ReceiverSession::SyncPulseThread final : public Utilities::SyncPulseThread
{
public:
    SyncPulseThread(int intervalMs, ReceiverSession* session)
        : Utilities::SyncPulseThread(intervalMs), m_session(session) {}

protected:
    void sync() override;

private:
    ReceiverSession* m_session;
};

} // namespace Receiver
