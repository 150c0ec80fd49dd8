// The enterprise directory's login: the credentials dialog (driven with QTest),
// the three attempts, what is handed on to the sender logins, and what is kept.
#include "EsDirectoryFixture.h"

#include "Error.h"
#include "GlobalCredentials.h"
#include "ReceiverProgramInfo.h"
#include "ZyrEsExceptions.h"

#include <QTimer>

using namespace EsTest;
using TestSupport::DialogDriver;

namespace {

// A dialog entry and what should become of it. The domain and user are the expected parts after
// splitting, and they are not looked at when accepted is false.
struct EntryCase
{
    const char* name;
    const char* entry;
    const char* password;
    bool accepted;
    const char* domain;
    const char* user;
};

class UserEntry : public EsDirectoryTest, public ::testing::WithParamInterface<EntryCase>
{
};

// The next dialog shows what the directory kept of the entry: a user kept is
// shown after its domain and a backslash, read-only.
TEST_P(UserEntry, is_split_into_domain_and_user_and_the_password_kept_as_typed)
{
    const EntryCase& c = GetParam();
    Receiver::EsDirectory* directory = esDirectory();
    answer(QString::fromUtf8(c.entry), QString::fromUtf8(c.password));
    // A rejected entry must leave nothing behind. The second dialog proves it: its user field is
    // still editable, whereas a kept user would have made it read-only.
    if (!c.accepted) {
        EXPECT_THROW(directory->getUserName(), ZyrEs::GetUserNameException);
        EXPECT_TRUE(log.contains("ERROR - EsDirectory::getUserName: No user name was entered!\n")) << log.text();
        answer("bob", "pw");
        EXPECT_TRUE(directory->getUserName());
        ASSERT_EQ(driver.credentialDialogs(), 2);
        EXPECT_TRUE(driver.seen().back().userFieldEnabled) << "no user kept";
        return;
    }
    EXPECT_TRUE(directory->getUserName());
    // getUserName only collects the credentials and makes no login call, so the password is still
    // in the object here. The text is compared whole, which is how the case with blanks around the
    // password shows that they were not trimmed.
    EXPECT_TRUE(holdsText(directory, QString::fromUtf8(c.password)));
    ASSERT_EQ(driver.credentialDialogs(), 1);
    EXPECT_EQ(driver.seen()[0].title.toStdString(), "Authenticate Enterprise Service ");
    EXPECT_TRUE(driver.seen()[0].userFieldEnabled);

    answer("ignored", "pw");
    EXPECT_TRUE(directory->getUserName());
    ASSERT_EQ(driver.credentialDialogs(), 2);
    EXPECT_FALSE(driver.seen().back().userFieldEnabled);
    // The backslash is shown even without a domain: the entry bob comes back as \bob.
    EXPECT_EQ(driver.seen().back().userFieldText.toStdString(), std::string(c.domain) + "\\" + c.user);
}

// The literals are escaped, so the last case types two backslashes. CORP\bob\extra gives CORP and
// bob and drops the third part. Blanks are trimmed from the user entry but not from the password,
// and an entry with no user left after trimming and splitting is rejected.
INSTANTIATE_TEST_SUITE_P(
    Entries, UserEntry,
    ::testing::Values(EntryCase{"DomainAndUser", "CORP\\bob", "pw", true, "CORP", "bob"},
                      EntryCase{"UserOnly", "bob", "pw", true, "", "bob"},
                      EntryCase{"LeadingBackslashDropped", "\\bob", "pw", true, "", "bob"},
                      EntryCase{"ThirdPartIgnored", "CORP\\bob\\extra", "pw", true, "CORP", "bob"},
                      EntryCase{"BlanksAroundTrimmed", "  CORP\\bob  ", "pw", true, "CORP", "bob"},
                      EntryCase{"PasswordBlanksKept", "bob", "  pw  ", true, "", "bob"},
                      EntryCase{"Empty", "", "pw", false, "", ""},
                      EntryCase{"OnlyBlanks", "   ", "pw", false, "", ""},
                      EntryCase{"OnlyBackslashes", "\\\\", "pw", false, "", ""}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

// Three refusals end the whole call, not just the attempt at this location. A user with a wrong
// password is thus not asked again for each further location.
TEST_F(EsDirectoryTest, three_refused_logins_end_the_search_without_trying_the_next_location)
{
    // The service refuses even correct credentials, so every attempt fails although the queued
    // answers are right.
    service->updateScript([](TestPeer::DirectoryScript& script) { script.refuseLogins = true; });
    // A second service at the next location, on the same port of another loopback address.
    TestPeer::DirectoryServiceOptions second;
    second.host = "127.0.0.2";
    // The directory uses the same port at every location, so the second service can differ only in
    // its address.
    second.port = service->port();
    second.dhFile = material().dhFile();
    TestPeer::TestDirectoryService next(second, TestPeer::DirectoryScript{{bob()}, false, false, false});
    next.start();

    Receiver::EsDirectory* directory = esDirectory();
    // One answer for each permitted attempt, all queued ahead because createSessionProxy runs the
    // three dialogs before it returns.
    for (int i = 0; i < 3; ++i)
        answer("CORP\\bob", "s3cret");
    EXPECT_THROW(directory->createSessionProxy({"127.0.0.1", "127.0.0.2"}), ZyrEs::CreateSessionProxyException);

    EXPECT_EQ(driver.credentialDialogs(), 3);
    // Every refusal shows its own message box, the last one included.
    EXPECT_EQ(driver.messages(), (std::vector<int>{Receiver::Error::EsAuthenticationFailed,
                                                   Receiver::Error::EsAuthenticationFailed,
                                                   Receiver::Error::EsAuthenticationFailed}));
    EXPECT_EQ(service->log().count("Session.authenticate"), 3u);
    // The second service sees no session created, which is the proof that the search stopped at
    // the first location.
    EXPECT_EQ(next.log().count("Service.createSession"), 0u);
    EXPECT_EQ(countLines(log, "ERROR - EsDirectory::authenticateSessionProxy: Incorrect user name or password was "
                              "entered!"),
              3u);
    EXPECT_TRUE(log.contains("INFO  - EsDirectory::authenticateSessionProxy: 3 attempts to authenticate the "
                             "session failed!\n"));
    EXPECT_TRUE(log.contains("DEBUG - EsDirectory::createSessionProxy: Failed to authenticate the ES Session!\n"));
    // After the last refusal no part of the credentials may stay in the object, neither the
    // password nor the domain and user.
    for (const char* text : {"CORP", "bob", "s3cret"})
        EXPECT_FALSE(holdsText(directory, QString::fromUtf8(text))) << text << " kept";
    EXPECT_EQ(directory->getDirectory(), QStringLiteral("127.0.0.1"));
    // Credentials are handed on to the sender logins only after a successful login, so the global
    // ones must still be off here.
    EXPECT_FALSE(SecurityNS::ReceiverSecurityContext::isGlobalUsernamePasswordEnabled());
    EXPECT_EQ(log.text().find("s3cret"), std::string::npos) << "no password in the log";
}

TEST_F(EsDirectoryTest, a_login_hands_the_credentials_on_wipes_the_password_and_the_next_login_asks_only_for_it)
{
    Receiver::EsDirectory* directory = esDirectory();
    // The first answer is refused and the second accepted, all within a single createSessionProxy
    // call.
    answer("CORP\\bob", "wrong");
    answer("CORP\\bob", "s3cret");
    const ZyrEs::EnterpriseServiceSessionPrx session = directory->createSessionProxy({"127.0.0.1"});
    ASSERT_TRUE(session);
    EXPECT_EQ(driver.messages(), (std::vector<int>{Receiver::Error::EsAuthenticationFailed}));
    ASSERT_EQ(driver.credentialDialogs(), 2);
    // Dialogs and message boxes are recorded in one sequence: index 0 is the first dialog, 1 the
    // box about the refusal and 2 the second dialog.
    EXPECT_TRUE(driver.seen()[2].userFieldEnabled) << "a refused attempt forgets the user";
    EXPECT_EQ(driver.seen()[2].title.toStdString(), "Authenticate Enterprise Service 127.0.0.1");

    // The global copy must hold the password, while the directory's own members must have lost it.
    // The user stays in the directory so that the next login can show it.
    SecurityNS::GlobalCredentials::Copy credentials;
    ASSERT_TRUE(SecurityNS::GlobalCredentials::get(credentials));
    EXPECT_EQ(credentials.domain, "CORP");
    EXPECT_EQ(credentials.user, "bob");
    EXPECT_EQ(credentials.password, "s3cret");
    EXPECT_TRUE(holdsText(directory, "bob"));
    EXPECT_FALSE(holdsText(directory, "s3cret")) << "the password outlived its login call";

    // The service restarts: the session is gone, and the login asks for the password only.
    service->forgetSessions();
    // The call below finds its session dead and logs in afresh. Only the password of this answer
    // matters, as the user field shows the kept CORP\bob read-only.
    answer("ignored", "s3cret");
    const ZyrEs::EnterpriseServiceSessionPrx renewed = directory->createSessionProxy({"127.0.0.1"});
    ASSERT_TRUE(renewed);
    // A different identity shows that a new session was created instead of the dead one being
    // returned.
    EXPECT_NE(renewed->ice_getIdentity(), session->ice_getIdentity());
    ASSERT_EQ(driver.credentialDialogs(), 3);
    EXPECT_FALSE(driver.seen().back().userFieldEnabled);
    EXPECT_EQ(driver.seen().back().userFieldText.toStdString(), "CORP\\bob");
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::createSessionProxy: The Enterprise Service Session is no longer "
                             "valid!\n"));
    EXPECT_TRUE(log.contains("INFO  - EsDirectory::isSessionProxyAlive: Ice::Exception - Enterprise Session is not "
                             "alive!"));
}

// Cancelling is not treated as a refused login: there is no message box, no further attempt and no
// authenticate call, though the caller still gets the exception.
TEST_F(EsDirectoryTest, cancelling_the_dialog_shows_no_message_and_the_next_login_asks_for_the_user_again)
{
    Receiver::EsDirectory* directory = esDirectory();
    driver.queue(DialogDriver::cancel());
    EXPECT_THROW(directory->createSessionProxy({"127.0.0.1"}), ZyrEs::CreateSessionProxyException);
    EXPECT_TRUE(driver.messages().empty());
    EXPECT_TRUE(log.contains("DEBUG - EsDirectory::authenticateSessionProxy: The user decided to not enter user "
                             "name and password!\n"));
    EXPECT_EQ(service->log().count("Session.authenticate"), 0u);

    answer("CORP\\bob", "s3cret");
    EXPECT_TRUE(directory->createSessionProxy({"127.0.0.1"}));
    ASSERT_EQ(driver.credentialDialogs(), 2);
    // Index 1 is the second dialog here, since cancelling put no message box between the two. Its
    // empty, editable field shows that no user was kept.
    EXPECT_TRUE(driver.seen()[1].userFieldEnabled);
    EXPECT_TRUE(driver.seen()[1].userFieldText.isEmpty());
}

TEST_F(EsDirectoryTest, displayed_error_is_a_critical_box_with_the_catalogue_text)
{
    Receiver::EsDirectory* directory = esDirectory();
    // The timer opens the box from inside the event loop that processUntil runs, where the driver
    // can close it. The captured local stays valid because the wait ends in this same scope.
    QTimer::singleShot(0, [&] { directory->displayError(Receiver::Error::EsLookupFailed); });
    ASSERT_TRUE(processUntil([&] { return !driver.messages().empty(); }));
    EXPECT_EQ(driver.messages(), (std::vector<int>{Receiver::Error::EsLookupFailed}));
    EXPECT_EQ(driver.seen()[0].title, Receiver::ReceiverProgramInfo::Instance()->getProductName());
}

} // namespace
