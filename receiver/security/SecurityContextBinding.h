#pragma once

namespace SecurityNS {

class ISecurityPrompts;
class ISecurityStatusListener;
class ReceiverSecurityContext;

// Connects every signal of a security context directly (so each handler runs on the
// connect thread) to the user interface's prompts and the session's phase listener.
// Call before CreateSenderProxy, on the thread that owns the context. Both targets
// must outlive the context; listener may be null.
class SecurityContextBinding final
{
public:
    static void bind(ReceiverSecurityContext& context, ISecurityPrompts& prompts,
                     ISecurityStatusListener* listener);
};

} // namespace SecurityNS
