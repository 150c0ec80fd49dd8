#pragma once

namespace SecurityNS {

// The named settings that the logon reads, each read anew on every call (any
// thread); a missing setting gives its catalogue default.
class SecuritySettings final
{
public:
    // Network.Timeout.Dialog: how long one prompt stays open, in milliseconds
    // (15000). The value is outside input (the settings file, the command line, a
    // controlling program): one below 0 counts as 0 (the prompt closes at once,
    // as after its time), one above INT_MAX - 5000 as that, so that every bound
    // made from it is finite and fits an int.
    static int dialogTimeoutMs();
    // The invocation time-out of the security service: the dialog time-out plus
    // 5000 ms, so from 5000 to INT_MAX.
    static int securityCallTimeoutMs();
    // IsAlwaysPromptCredentialsEnabled: ask the user at once (false).
    static bool isAlwaysPromptCredentialsEnabled();
};

} // namespace SecurityNS
