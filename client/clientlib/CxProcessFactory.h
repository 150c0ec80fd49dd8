#pragma once

#include "CxProcess.h"

// Hands out the platform's CxProcess; the caller owns (and deletes) the result.
class CxProcessFactory
{
public:
    virtual ~CxProcessFactory() = default;
    static CxProcess* CreateProcess();
};
