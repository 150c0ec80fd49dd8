#pragma once

#include "Exception.h"

namespace Receiver {

// A PAM prompt of the sender was cancelled, timed out or abandoned: thrown out of
// the UI director's PAM slot, so that the sender gets no answer for it.
class PamPromptCancelledException final : public ZyrUtilities::Exception
{
public:
    PamPromptCancelledException() : Exception("UIDirector::slotGetPamResponse: the prompt was not answered.") {}
};

} // namespace Receiver
