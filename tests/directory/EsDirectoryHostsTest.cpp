// What the enterprise directory does through the user's session: the location
// list, the host list, the user's settings, re-authentication and the end.
#include "EsDirectoryFixture.h"

#include "DirectoryFactory.h"
#include "Globals.h"
#include "ZyrEsExceptions.h"

#include <Ice/LocalException.h>

using namespace EsTest;

namespace {

// Adds a ready login to the fixture, for tests that start from a live session. Tests about a
// missing session call esDirectory() instead, which gives a directory that has not logged in.
class EsDirectorySession : public EsDirectoryTest
{
protected:
    // The directory, logged in at 127.0.0.1 through setDirectory.
    Receiver::EsDirectory* loggedIn()
    {
        // The answer has to be queued first: setDirectory raises the credentials dialog and
        // returns only after it has been answered.
        answer("CORP\\bob", "s3cret");
        esDirectory()->setDirectory({"127.0.0.1"});
        return esDirectory();
    }
};

// An empty list is refused before the service is contacted, so the exception and the DEBUG line
// come with an empty call log.
TEST_F(EsDirectorySession, set_directory_without_locations_fails_without_a_call)
{
    Receiver::EsDirectory* directory = esDirectory();
    EXPECT_THROW(directory->setDirectory({}), ZyrEs::SetDirectoryException);
    EXPECT_TRUE(directory->getDirectories().isEmpty());
    EXPECT_TRUE(log.contains("DEBUG - EsDirectory::setDirectory: no directory location was set!\n"));
    EXPECT_TRUE(service->log().calls().empty());
}

TEST_F(EsDirectorySession, keeps_the_locations_of_a_login_and_drops_them_when_a_new_list_yields_none)
{
    Receiver::EsDirectory* directory = esDirectory();
    answer("CORP\\bob", "s3cret");
    directory->setDirectory({"127.0.0.1", "127.0.0.3"});
    EXPECT_EQ(directory->getDirectories(), (QStringList{"127.0.0.1", "127.0.0.3"}));
    // The names come back in the account's order with the repeated hostA still there, so callers
    // must cope with duplicates.
    EXPECT_EQ(directory->getHostNames(), (std::vector<std::string>{"hostA", "hostB", "hostA"}));

    // With the service stopped no location can give a session. The failed call must also empty the
    // list of the earlier login, not leave the two old entries standing.
    service->stop();
    EXPECT_THROW(directory->setDirectory({"127.0.0.3"}), ZyrEs::SetDirectoryException);
    EXPECT_TRUE(directory->getDirectories().isEmpty());
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::setDirectory Creating an Enterprise Service Session proxy "
                             "failed.\n"));
}

// One way for a host lookup to fail. The name serves twice: as the suffix of the generated test
// and as the key by which the test body knows which exception belongs to the case.
struct LookupCase
{
    const char* name;
    std::function<void(TestPeer::DirectoryScript&)> script;
    const char* logged;
};

class HostLookup : public EsDirectorySession, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(HostLookup, failure_has_its_own_exception_and_keeps_the_session)
{
    auto directory = loggedIn();
    // The script changes only after the login, so the login itself succeeds and the lookup alone
    // fails.
    service->updateScript(GetParam().script);
    // The handler that runs shows which exception was thrown, and its check fails if that type
    // belongs to the other case. An exception of a third type leaves the body and fails the test
    // as well.
    try {
        directory->getHostNames();
        ADD_FAILURE() << "no exception";
    } catch (const ZyrEs::LookupMySystemsNoneException&) {
        EXPECT_STREQ(GetParam().name, "EmptyList");
    } catch (const ZyrEs::LookupMySystemsException&) {
        EXPECT_STREQ(GetParam().name, "ServiceFails");
    }
    EXPECT_TRUE(log.contains(GetParam().logged)) << log.text();
    // Clearing the log drops the calls of login and lookup, so the comparison below sees only what
    // createSessionProxy causes. A single ping and no createSession means the existing session was
    // found alive and reused.
    service->log().clear();
    EXPECT_TRUE(directory->createSessionProxy({}));
    EXPECT_EQ(service->log().operations(), std::vector<std::string>{"Session.ice_ping"});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HostLookup,
    ::testing::Values(
        LookupCase{"EmptyList", [](TestPeer::DirectoryScript& s) { s.accounts[0].systems.clear(); },
                   "ERROR - EsDirectory::getHostNames: retreiving hostnames failed!\n"},
        LookupCase{"ServiceFails", [](TestPeer::DirectoryScript& s) { s.failLookups = true; },
                   "ERROR -     Ice Exception looking up host names for user CORP\\bob in directory 127.0.0.1\n"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

TEST_F(EsDirectorySession, settings_are_replaced_by_the_answer_and_stored_as_given)
{
    // Settings are placed in bob's account, the only one in the script, before the login, so that
    // the answer differs from everything the caller passes in.
    service->updateScript([](TestPeer::DirectoryScript& s) {
        s.accounts[0].settings = {{"Tralvic.Audio.IsEnabled", "0"}, {"Tralvic.Mic.IsEnabled", "1"}};
    });
    auto directory = loggedIn();
    Receiver::EsDirectory::Dictionary settings{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}};
    // The argument is both input and output: the five entries a to e go out with the request, and
    // afterwards the map holds just the two stored ones. Nothing is merged, so a caller loses its
    // own entries.
    const auto answer = directory->getSettings(settings);
    const Receiver::EsDirectory::Dictionary stored{{"Tralvic.Audio.IsEnabled", "0"},
                                                           {"Tralvic.Mic.IsEnabled", "1"}};
    EXPECT_EQ(settings, stored);
    EXPECT_EQ(answer, stored);
    EXPECT_EQ(service->log().calls("Session.getUserSettings")[0].arguments, "a=1\nb=2\nc=3\nd=4\ne=5");

    // An empty map is still sent, and it replaces the two stored settings with none; it is not
    // treated as nothing to do.
    Receiver::EsDirectory::Dictionary none;
    directory->setSettings(none);
    EXPECT_EQ(service->log().count("Session.setUserSettings"), 1u);
    EXPECT_TRUE(service->script().accounts[0].settings.empty());
}

// No location was set and no dialog answer is queued, so neither call can obtain a session. Each
// reports that with the exception of its own operation, not with that of the session.
TEST_F(EsDirectorySession, settings_fail_with_their_own_exceptions_when_no_session_can_be_had)
{
    Receiver::EsDirectory* directory = esDirectory();
    Receiver::EsDirectory::Dictionary settings{{"a", "1"}};
    EXPECT_THROW(directory->getSettings(settings), ZyrEs::GetUserSettingsException);
    // A failed fetch leaves the caller's map as it was, unlike a successful one, which replaces
    // it.
    EXPECT_EQ(settings.size(), 1u);
    EXPECT_THROW(directory->setSettings(settings), ZyrEs::SetUserSettingsException);
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::getSettings Creating an Enterprise Service Session proxy failed.\n"));
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::setSettings Creating an Enterprise Service Session proxy failed.\n"));
}

TEST_F(EsDirectorySession, re_authentication_ends_the_session_at_the_service_and_asks_for_the_password)
{
    auto directory = loggedIn();
    // The identity must be read before re-authenticating, since it is what shows below that the
    // session ended at the service is the old one.
    const Ice::Identity old = directory->createSessionProxy({})->ice_getIdentity();
    // The user field is read-only at this second login, so the typed user has no effect and only
    // the password counts.
    answer("ignored", "s3cret");
    directory->reAuthenticateDirectory();

    const auto destroyed = service->log().calls("Service.destroySession");
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].arguments, old.name);
    // One creation belongs to loggedIn() and one to the re-authentication; with the old session
    // destroyed, one remains open.
    EXPECT_EQ(service->log().count("Service.createSession"), 2u);
    EXPECT_EQ(service->openSessions(), 1u);
    EXPECT_FALSE(driver.seen().back().userFieldEnabled);
}

// When the old session cannot be ended, the error is logged and the call returns without throwing.
// The dialog count stays at the one from loggedIn(), so no new login is begun.
TEST_F(EsDirectorySession, re_authentication_against_a_vanished_service_logs_and_keeps_the_session)
{
    auto directory = loggedIn();
    service->stop();
    directory->reAuthenticateDirectory();
    EXPECT_EQ(countLines(log, "ERROR - EsDirectory::invalidateProxy: Unhandled ice exception: "), 1u);
    EXPECT_EQ(driver.credentialDialogs(), 1);
}

// With no session there is nothing to destroy, and the exception from the login that follows
// reaches the caller unchanged.
TEST_F(EsDirectorySession, re_authentication_without_a_session_ends_none_and_passes_the_login_failure_on)
{
    Receiver::EsDirectory* directory = esDirectory();
    EXPECT_THROW(directory->reAuthenticateDirectory(), ZyrEs::CreateSessionProxyException);
    EXPECT_TRUE(service->log().calls().empty());
}

// The directory's communicator closes its connection to the service when it is
// destroyed; one merely let go would keep it open until the process ends.
TEST_F(EsDirectorySession, the_end_destroys_the_session_at_the_service_and_the_communicator)
{
    loggedIn();
    ASSERT_EQ(service->connectedClients(), 1u);
    // A QPointer turns null when its QObject is deleted, which makes the deletion visible without
    // touching the freed object.
    QPointer<Receiver::EsDirectory> watched(esDirectory());
    Receiver::EsDirectory::destroyEsDirectory();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(service->log().count("Service.destroySession"), 1u);
    EXPECT_EQ(service->openSessions(), 0u);
    // The service notices the closed connection in its own time, so the count is polled instead of
    // being read once.
    EXPECT_TRUE(processUntil([&] { return service->connectedClients() == 0; }));

    // The second round ends a directory that never logged in: it must not call the service at all.
    // The log is cleared so that the first round's calls don't count.
    service->log().clear();
    esDirectory();
    Receiver::EsDirectory::destroyEsDirectory();
    EXPECT_TRUE(service->log().calls().empty());
}

TEST_F(EsDirectorySession, the_end_destroys_the_communicator_also_when_the_service_fails_to_end_the_session)
{
    loggedIn();
    // Set after the login, so that only the destroySession call made by the destructor fails. The
    // error is logged once, and the connection must still close.
    service->updateScript([](TestPeer::DirectoryScript& script) { script.failSessionEnds = true; });
    Receiver::EsDirectory::destroyEsDirectory();
    EXPECT_EQ(service->log().count("Service.destroySession"), 1u);
    EXPECT_EQ(countLines(log, "ERROR - EsDirectory::~EsDirectory: Unhandled ice exception: "), 1u);
    EXPECT_TRUE(processUntil([&] { return service->connectedClients() == 0; }));
}

// Uses no fixture, because it needs neither a service nor the fixed files. It therefore sets the
// mode flags itself and ends any directory an earlier test may have left.
TEST(EsDirectorySingleton, is_what_the_factory_hands_out_in_enterprise_mode_until_destroyed)
{
    Receiver::Globals::isTraderReceiver = false;
    Receiver::Globals::isEnterpriseReceiver = true;
    Receiver::EsDirectory::destroyEsDirectory();
    Receiver::EsDirectory* directory = Receiver::EsDirectory::Instance();
    EXPECT_EQ(Receiver::DirectoryFactory::Instance()->createDirectory(), directory);
    EXPECT_EQ(Receiver::EsDirectory::Instance(), directory);
    // Without a parent no other widget deletes the directory, so destroyEsDirectory is what ends
    // its life.
    EXPECT_EQ(directory->parent(), nullptr);
    EXPECT_FALSE(directory->isVisible());
    QPointer<Receiver::EsDirectory> watched(directory);
    Receiver::EsDirectory::destroyEsDirectory();
    EXPECT_TRUE(watched.isNull());
    // A repeated call with no directory left has to be harmless; the fixture relies on this in
    // SetUp and TearDown.
    Receiver::EsDirectory::destroyEsDirectory();
    Receiver::Globals::isEnterpriseReceiver = false;
}

} // namespace
