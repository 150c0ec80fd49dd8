#pragma once

#include "Exception.h"

// The directory failures the start-up tells apart. They belong to the sender
// directories (receiver/directory/ZyrEsExceptions.h); they stand here until that
// work moves them there, when this file goes.
namespace ZyrEs {

#define TRALVIC_DIRECTORY_EXCEPTION(Name, Text)                                              \
    class Name final : public ZyrUtilities::Exception                                        \
    {                                                                                        \
    public:                                                                                  \
        Name() : ZyrUtilities::Exception(Text) {}                                            \
    };

TRALVIC_DIRECTORY_EXCEPTION(FindDirectoryException, "Directory not found or can't access!")
TRALVIC_DIRECTORY_EXCEPTION(LookupUserNameException, "User not found in directory!")
TRALVIC_DIRECTORY_EXCEPTION(SetDirectoryException, "Setting Enterprise Directory failed.")
TRALVIC_DIRECTORY_EXCEPTION(LookupMySystemsException,
                            "Looking up systems in the Enterprise Directory Service failed!")
TRALVIC_DIRECTORY_EXCEPTION(LookupMySystemsNoneException,
                            "No systems were assigned to the user in the Enterprise Directory Service!")

#undef TRALVIC_DIRECTORY_EXCEPTION

} // namespace ZyrEs

namespace ZyrUtilities {

// An Ice failure that a directory could not handle.
class UnhandledIceException final : public Exception
{
public:
    explicit UnhandledIceException(const std::string& text) : Exception(text) {}
};

} // namespace ZyrUtilities
