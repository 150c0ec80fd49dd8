#pragma once

#include "Exception.h"

namespace ZyrEs {

// The enterprise directory could not store the user's settings:
// "Could not save the users settings!".
class SetUserSettingsException final : public ZyrUtilities::Exception
{
public:
    SetUserSettingsException() : Exception("Could not save the users settings!") {}
};

// The enterprise directory could not return the user's settings:
// "Could not retrieve the users settings!".
class GetUserSettingsException final : public ZyrUtilities::Exception
{
public:
    GetUserSettingsException() : Exception("Could not retrieve the users settings!") {}
};

} // namespace ZyrEs
