#pragma once

#include "Exception.h"

namespace ZyrUtilities {

// Root of the failures of named settings, their table and their archives.
class PropertyException : public Exception
{
public:
    using Exception::Exception;
    ~PropertyException() override;
};

// A value text that does not fit the setting's type: "Invalid property value!".
class InvalidDataException final : public PropertyException
{
public:
    InvalidDataException();
    ~InvalidDataException() override;
};

// Assignment to a setting that is not mutable: "Property can not be changed!".
class NotMutableException final : public PropertyException
{
public:
    NotMutableException();
    ~NotMutableException() override;
};

} // namespace ZyrUtilities
