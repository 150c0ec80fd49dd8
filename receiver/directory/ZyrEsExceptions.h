#pragma once

#include "Exception.h"

// The failures of the sender directories. Each class carries its one fixed message
// (what()) and nothing else; all derive only from ZyrUtilities::Exception and are
// thrown by value.
namespace ZyrEs {

#define ZYRES_DIRECTORY_EXCEPTION(Name, Text)                                                      \
    class Name final : public ZyrUtilities::Exception                                              \
    {                                                                                              \
    public:                                                                                        \
        Name() : ZyrUtilities::Exception(Text) {}                                                  \
    };

// The directory file cannot be opened for reading.
ZYRES_DIRECTORY_EXCEPTION(FindDirectoryException, "Directory not found or can't access!")
// The logged-in user is unknown, or no line of the directory file is the user's.
ZYRES_DIRECTORY_EXCEPTION(LookupUserNameException, "User not found in directory!")
// The user cancelled the enterprise login dialog.
ZYRES_DIRECTORY_EXCEPTION(GetUserNameCancelException,
                          "The user decided to not enter user name and password!")
// The enterprise login dialog was accepted without a user name.
ZYRES_DIRECTORY_EXCEPTION(GetUserNameException, "Retreiving the user name and password failed!")
// The login at the enterprise service failed or its attempts are used up.
ZYRES_DIRECTORY_EXCEPTION(SessionAuthenticationException,
                          "Authenticating the Enterprise Service Session failed!")
// No authenticated enterprise service session could be obtained.
ZYRES_DIRECTORY_EXCEPTION(CreateSessionProxyException,
                          "Creating an Enterprise Service Session proxy failed.")
// No enterprise service session is held.
ZYRES_DIRECTORY_EXCEPTION(SessionProxyNotExistException,
                          "The Enterprise Service Session does not exist!")
// The held enterprise service session no longer answers.
ZYRES_DIRECTORY_EXCEPTION(SessionProxyInvalidException,
                          "The Enterprise Service Session is no longer valid!")
// The enterprise service's proxy could not be built or checked.
ZYRES_DIRECTORY_EXCEPTION(CreateDirectoryProxyException,
                          "Creating an Enterprise Service Directory proxy failed.")
// The user's settings could not be stored at the enterprise service.
ZYRES_DIRECTORY_EXCEPTION(SetUserSettingsException, "Could not save the users settings!")
// The user's settings could not be read from the enterprise service.
ZYRES_DIRECTORY_EXCEPTION(GetUserSettingsException, "Could not retrieve the users settings!")
// No enterprise service location is set, or no session could be created.
ZYRES_DIRECTORY_EXCEPTION(SetDirectoryException, "Setting Enterprise Directory failed.")
// The host lookup at the enterprise service failed.
ZYRES_DIRECTORY_EXCEPTION(LookupMySystemsException,
                          "Looking up systems in the Enterprise Directory Service failed!")
// The enterprise service assigned no host to the user.
ZYRES_DIRECTORY_EXCEPTION(
    LookupMySystemsNoneException,
    "No systems were assigned to the user in the Enterprise Directory Service!")

#undef ZYRES_DIRECTORY_EXCEPTION

} // namespace ZyrEs
