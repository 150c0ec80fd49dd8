#pragma once

// The layer between the automation client's interface and its implementation;
// it adds nothing and stays abstract.

#include "ILumoClientApplication.h"

class LumoComponentApp : public ILumoClientApplication
{
};
