// The directory factory's modes and the directory exceptions.
#include "DirectoryFactory.h"
#include "Globals.h"
#include "LogCapture.h"
#include "Log.h"
#include "X11FileDirectory.h"
#include "ZyrEsExceptions.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>

using Receiver::DirectoryFactory;
using Receiver::Globals;

namespace {

// Sets the run mode for one test.
class RunMode
{
public:
    // The initialiser saves the trader flag before the body overwrites it; with the two steps
    // swapped, the destructor would restore the new value instead of the old one.
    explicit RunMode(bool isTrader) : m_wasTrader(Globals::isTraderReceiver)
    {
        // The two flags are set as opposites, so exactly one mode is on while the guard lives.
        Globals::isTraderReceiver = isTrader;
        Globals::isEnterpriseReceiver = !isTrader;
    }
    ~RunMode()
    {
        // Only the trader flag goes back to its saved value. The enterprise flag becomes false
        // whatever it was before, so both flags may be false once the guard is gone.
        Globals::isTraderReceiver = m_wasTrader;
        Globals::isEnterpriseReceiver = false;
    }

private:
    bool m_wasTrader;
};

TEST(DirectoryFactory, trader_mode_always_hands_out_the_file_directory_of_the_account)
{
    // The guard has to outlive the createDirectory calls below, since the mode is global state and
    // not an argument of the factory.
    RunMode trader(true);
    DirectoryFactory* factory = DirectoryFactory::Instance();
    EXPECT_EQ(DirectoryFactory::Instance(), factory);
    Receiver::Directory* first = factory->createDirectory();
    EXPECT_EQ(first, Receiver::X11FileDirectory::Instance());
    // A second call returns the same pointer, so the result is shared and the test deletes
    // nothing.
    EXPECT_EQ(factory->createDirectory(), first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->parent(), nullptr);
}

struct ExceptionCase
{
    const char* name;
    std::function<void()> raise;
    const char* message;
};

// E appears in no parameter, so callers must name it explicitly. The lambda hides the type behind
// std::function, which lets cases of different exception classes share one parameter type. E needs
// a default constructor.
template <class E> ExceptionCase raises(const char* name, const char* message)
{
    return {name, [] { throw E(); }, message};
}

class DirectoryException : public ::testing::TestWithParam<ExceptionCase>
{
};

TEST_P(DirectoryException, is_a_receiver_exception_with_its_fixed_message)
{
    try {
        // Catching the base by reference keeps the thrown object's own what(). An exception
        // outside that hierarchy leaves the test body and fails it too. FAIL() returns rather than
        // throws, so it cannot land in the handler.
        GetParam().raise();
        FAIL() << "nothing thrown";
    } catch (const ZyrUtilities::Exception& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// Messages are compared byte for byte, including the final "!" or ".". The last argument turns
// each case's name into the test's suffix, so names must be unique and hold only characters that a
// test name allows.
INSTANTIATE_TEST_SUITE_P(
    AllFourteen, DirectoryException,
    ::testing::Values(
        raises<ZyrEs::FindDirectoryException>("FindDirectory",
                                              "Directory not found or can't access!"),
        raises<ZyrEs::LookupUserNameException>("LookupUserName", "User not found in directory!"),
        raises<ZyrEs::GetUserNameCancelException>(
            "GetUserNameCancel", "The user decided to not enter user name and password!"),
        raises<ZyrEs::GetUserNameException>("GetUserName",
                                            "Retreiving the user name and password failed!"),
        raises<ZyrEs::SessionAuthenticationException>(
            "SessionAuthentication", "Authenticating the Enterprise Service Session failed!"),
        raises<ZyrEs::CreateSessionProxyException>(
            "CreateSessionProxy", "Creating an Enterprise Service Session proxy failed."),
        raises<ZyrEs::SessionProxyNotExistException>(
            "SessionProxyNotExist", "The Enterprise Service Session does not exist!"),
        raises<ZyrEs::SessionProxyInvalidException>(
            "SessionProxyInvalid", "The Enterprise Service Session is no longer valid!"),
        raises<ZyrEs::CreateDirectoryProxyException>(
            "CreateDirectoryProxy", "Creating an Enterprise Service Directory proxy failed."),
        raises<ZyrEs::SetUserSettingsException>("SetUserSettings",
                                                "Could not save the users settings!"),
        raises<ZyrEs::GetUserSettingsException>("GetUserSettings",
                                                "Could not retrieve the users settings!"),
        raises<ZyrEs::SetDirectoryException>("SetDirectory",
                                             "Setting Enterprise Directory failed."),
        raises<ZyrEs::LookupMySystemsException>(
            "LookupMySystems", "Looking up systems in the Enterprise Directory Service failed!"),
        raises<ZyrEs::LookupMySystemsNoneException>(
            "LookupMySystemsNone",
            "No systems were assigned to the user in the Enterprise Directory Service!")),
    [](const ::testing::TestParamInfo<ExceptionCase>& info) { return info.param.name; });

} // namespace
