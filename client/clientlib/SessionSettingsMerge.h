#pragma once

#include "CxSessionSettings.h"

// Combines a policy with the user's own settings into the record one connection
// uses: merged starts as a copy of policy (ExecOverride, ProtocolOverride and
// DriveFilter of merged are kept, BBPin is 1), and where the policy's override
// flags allow it (and its Override switch is on) the user's values replace the
// policy's; values the policy leaves open (-1) come from local. local may be
// null; a null policy leaves merged untouched. Neither input is changed. Runs
// on the caller's thread; the caller keeps the three records still meanwhile.
void MergeSessionSettings(const ostrel_dovra_clientlib::CxSessionSettings* policy,
                          const ostrel_dovra_clientlib::CxSessionSettings* local,
                          ostrel_dovra_clientlib::CxSessionSettings* merged);
