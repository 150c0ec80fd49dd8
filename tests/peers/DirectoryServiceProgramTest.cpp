// The test-directory-service program: its command line, and one run that a
// plain Ice client logs in to, scripts through standard input and ends.

#include "ChildProcess.h"
#include "ProgramRun.h"
#include "ServiceOptions.h"
#include "TempDir.h"
#include "TestCommunicator.h"

#include <ZyrEs.h>

#include <Ice/LocalException.h>

#include <gtest/gtest.h>

namespace {

using TestPeer::ServiceOptions;

bool parse(std::vector<const char*> args, ServiceOptions& options, std::string& error)
{
    args.insert(args.begin(), "test-directory-service");
    return ServiceOptions::parse(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(ServiceOptionsParse, reads_the_account_and_the_flags)
{
    ServiceOptions options;
    std::string error;
    // Each argument checks one splitting rule: CORP\bob divides at the backslash, the password
    // keeps its blanks, the systems keep their order and the repeated a, and a setting divides at
    // its first equals sign, so x=a=b gives key x with value a=b.
    ASSERT_TRUE(parse({"--port", "5000", "--user", "CORP\\bob", "--password", " pw ", "--systems", "a,b,a",
                       "--setting", "Tralvic.Audio.IsEnabled=0", "--setting", "x=a=b", "--certificate",
                       "--refuse-logins", "--impostor"},
                      options, error))
        << error;
    EXPECT_EQ(options.port, 5000);
    EXPECT_TRUE(options.certificate);
    const TestPeer::DirectoryScript script = options.script();
    ASSERT_EQ(script.accounts.size(), 1u);
    EXPECT_EQ(script.accounts[0].domain, "CORP");
    EXPECT_EQ(script.accounts[0].user, "bob");
    EXPECT_EQ(script.accounts[0].password, " pw ");
    EXPECT_EQ(script.accounts[0].systems, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(script.accounts[0].settings,
              (std::map<std::string, std::string>{{"Tralvic.Audio.IsEnabled", "0"}, {"x", "a=b"}}));
    EXPECT_TRUE(script.refuseLogins && script.impostor && !script.failLookups);

    ServiceOptions plain;
    // A user without a backslash gets an empty domain, and an empty systems argument means no
    // systems, not one system with an empty name. Without --user, as in the last case, the script
    // has no account at all.
    ASSERT_TRUE(parse({"--user", "bob", "--systems", ""}, plain, error));
    EXPECT_EQ(plain.port, 42964);
    EXPECT_EQ(plain.script().accounts.at(0).domain, "");
    EXPECT_TRUE(plain.script().accounts.at(0).systems.empty());
    ServiceOptions nobody;
    ASSERT_TRUE(parse({}, nobody, error));
    EXPECT_TRUE(nobody.script().accounts.empty());
}

TEST(ServiceOptionsParse, refuses_what_it_cannot_use)
{
    // The first element names its type so that the type of the whole list can be deduced; bare
    // braces alone would not compile. The cases are an unknown flag, a flag without its value,
    // ports outside 1 to 65535, a port with a trailing letter, and settings with no equals sign or
    // no key.
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"--bogus"}, {"--port"}, {"--port", "0"}, {"--port", "70000"}, {"--port", "4x"},
          {"--setting", "novalue"}, {"--setting", "=x"}}) {
        // Fresh for each case, so an error text left by one case cannot satisfy the check of the
        // next.
        ServiceOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(DirectoryServiceProgram, serves_the_account_follows_commands_and_ends_on_quit)
{
    // Declared before the service, so it is destroyed after it and the directory outlives the
    // process that works in it.
    TestSupport::TempDir dir;
    const int port = TestSupport::freeLoopbackPort();
    TestSupport::ChildProcess service(TestSupport::binDir() + "/test-directory-service",
                                      {"--port", std::to_string(port), "--material", dir.file("ssl"), "--user",
                                       "CORP\\bob", "--password", "s3cret", "--systems", "h1,h2", "--commands"},
                                      {}, dir.path());
    // The process starts on its own schedule; connecting before it reports its endpoint could fail
    // at random.
    ASSERT_TRUE(service.waitFor([&] { return service.out().find("listening on") != std::string::npos; }))
        << service.out() << service.err();
    EXPECT_TRUE(TestSupport::fileExists(dir.file("ssl/ca.pem")));

    TestSupport::TestCommunicator client(TestSupport::Transport::Ssl);
    // checkedCast asks the server for the object's type, so this line already makes the connection
    // and needs the service to be up.
    const auto entry = ZyrEs::EnterpriseServicePrx::checkedCast(
        client.get()->stringToProxy("enterpriseservice:ssl -h 127.0.0.1 -p " + std::to_string(port)));
    ASSERT_TRUE(entry);
    const ZyrEs::EnterpriseServiceSessionPrx session = entry->createSession();
    // A refused attempt leaves the session usable: the next call on it succeeds, with domain and
    // user in another letter case than the account's CORP and bob.
    EXPECT_FALSE(session->authenticate("CORP", "bob", "wrong"));
    EXPECT_TRUE(session->authenticate("corp", "BOB", "s3cret"));
    EXPECT_EQ(session->lookupMySystems(), (ZyrEs::SystemNames{"h1", "h2"}));

    ASSERT_TRUE(service.write("fail-lookups on\n"));
    // Commands travel through standard input and lookups through Ice, with no order between them.
    // Waiting for the acknowledgement makes sure the switch is on before the lookup.
    ASSERT_TRUE(service.waitFor([&] { return service.out().find("ok: fail-lookups on") != std::string::npos; }));
    EXPECT_THROW(session->lookupMySystems(), Ice::UnknownException);
    entry->destroySession(session);
    EXPECT_THROW(session->ice_ping(), Ice::ObjectNotExistException);

    ASSERT_TRUE(service.write("quit\n"));
    EXPECT_EQ(service.waitExit(), 0) << service.err();
    // The log shows the names as the client sent them, not as the account spells them, and a
    // placeholder instead of the password.
    EXPECT_NE(service.out().find("Session.authenticate(corp\\BOB <hidden> accepted)"), std::string::npos)
        << service.out();
    EXPECT_EQ(service.out().find("s3cret"), std::string::npos);
    EXPECT_NE(service.out().find("test-directory-service stopped"), std::string::npos);
}

} // namespace
