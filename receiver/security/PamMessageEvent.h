#pragma once

#include "CustomEvent.h"

#include <IReceiverIntf.h>

namespace Receiver {

// Carries one PAM message of the sender to a PamMessageDialog on the GUI thread.
// Qt owns and deletes it after delivery.
class PamMessageEvent : public Utilities::CustomEvent<PamMessageEvent>
{
public:
    explicit PamMessageEvent(const PamMessage& message) : m_message(message) {}

    PamMessage m_message;
};

} // namespace Receiver
