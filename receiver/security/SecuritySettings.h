#pragma once

namespace SecurityNS {

// The named settings that the logon reads, each read anew on every call (any
// thread); a missing setting gives its catalogue default.
class SecuritySettings final
{
public:
    // Network.Timeout.Dialog: how long one prompt stays open, in milliseconds (15000).
    static int dialogTimeoutMs();
    // The invocation time-out of the security service: the dialog time-out plus 5000 ms.
    static int securityCallTimeoutMs();
    // IsAlwaysPromptCredentialsEnabled: ask the user at once (false).
    static bool isAlwaysPromptCredentialsEnabled();
};

} // namespace SecurityNS
