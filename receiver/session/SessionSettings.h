#pragma once

namespace Receiver {

// The named settings the session layer reads, each read anew on every call (any
// thread); a missing setting gives its catalogue default.
class SessionSettings final
{
public:
    // Network.Timeout.Error: invocation time-out of every sender proxy (30000 ms).
    static int errorTimeoutMs();
};

} // namespace Receiver
