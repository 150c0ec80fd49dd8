#pragma once

#include "CxProcess.h"

namespace ostrel_dovra_clientlib {

// Hands out the platform's CxProcess; the caller owns (and deletes) the result.
class CxProcessFactory
{
public:
    virtual ~CxProcessFactory() = default;
    static CxProcess* CreateProcess();
};

} // namespace ostrel_dovra_clientlib
