/*
 * Supplies the session interface's own code: construction, and the relays that turn the sender's
 * requests into signals.
 */
#include "IReceiverSession.h"

namespace Receiver {

IReceiverSession::IReceiverSession(QObject* parent, const char*) : QObject(parent) {}

IReceiverSession::~IReceiverSession() = default;

void IReceiverSession::disconnectBySender()
{
    emit signalDisconnectBySender(*this);
}

void IReceiverSession::reconnectBySender(const std::string& info)
{
    emit signalReconnect(*this, info);
    m_reconnectSignal.fire();
}

} // namespace Receiver
