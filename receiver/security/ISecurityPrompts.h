#pragma once

#include <string>

namespace SecurityNS {

// What a login asks of the user interface: the UI director implements it (through
// the session, which adds itself to each call). Called on the connect thread; the
// two prompts block until the user has answered (the director shows its dialog on
// the GUI thread and polls) and answer through the references; result left false
// means cancelled. The four notices only show a message and return at once.
class ISecurityPrompts
{
public:
    virtual ~ISecurityPrompts() = default;

    // username and password arrive empty; fill in "domain\user" (or "user") and the password.
    virtual void getUsernamePassword(const std::string& hostName, bool& result, std::string& username,
                                     std::string& password) = 0;
    // Shows the user entry and old password it gets; returns all three, possibly changed.
    virtual void getNewPassword(const std::string& hostName, bool& result, std::string& username,
                                std::string& oldPassword, std::string& newPassword) = 0;
    virtual void passwordChangeRequired() = 0;
    virtual void passwordChangeFailure() = 0;
    virtual void newPasswordTooShort() = 0;
    virtual void oldPasswordInvalid() = 0;
};

} // namespace SecurityNS
