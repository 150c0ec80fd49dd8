// `tralvic -esdir LOCATION` as a program on an X server of the test's own, with
// its dialogs answered by tralvic-driven's QTest driver, against the loopback
// directory service and test senders of this process: the login, one session
// per sender of the user, re-authentication, the user's settings with
// -esdirsettings, the end of the service session at exit, and each start-up
// failure with its catalogue message and status.

#include "ChildProcess.h"
#include "Error.h"
#include "OwnEtcOpt.h"
#include "ProgramRun.h"
#include "SslMaterial.h"
#include "TempDir.h"
#include "TestDirectoryService.h"
#include "TestSender.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// Both objects are function-local statics, made on the first call and then shared by every test of
// this process. The folder is declared first because statics are destroyed in reverse order, so it
// outlives the material whose files it holds.
const TestPeer::SslMaterial& material()
{
    static TempDir folder;
    static TestPeer::SslMaterial made(folder.path());
    return made;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& needle)
{
    std::size_t count = 0;
    for (std::string::size_type at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// The service, the senders and the receiver's home of one run.
class EnterpriseStartup : public ::testing::Test
{
protected:
    // A skip here returns at once and gtest then leaves out the test body, so the bodies can rely
    // on the display and the private /etc/opt. Both senders accept the same login as the directory
    // account, and the account lists the ports of these two running senders as its systems.
    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << "Xvfb is not available";
        const std::string reason = OwnEtcOpt::unavailable();
        if (!reason.empty())
            GTEST_SKIP() << "the directory service's Ice properties file has a fixed path: " << reason;
        for (int i = 0; i < 2; ++i) {
            TestPeer::SenderScript script;
            script.methods = {SecurityNS::UserDomainPassword};
            script.domain = "CORP";
            script.user = "bob";
            script.password = "s3cret";
            senders.push_back(std::make_unique<TestPeer::TestSender>(TestPeer::SenderOptions(), script));
            senders.back()->start();
        }
        account.domain = "CORP";
        account.user = "bob";
        account.password = "s3cret";
        for (const auto& sender : senders)
            account.systems.push_back("127.0.0.1:" + std::to_string(sender->port()));
    }

    // Must run before startReceiver(), which writes the esProxy set here into the receiver's
    // configuration. A test may replace esProxy between the two calls to point the receiver
    // elsewhere.
    void startService(const TestPeer::DirectoryScript& script)
    {
        TestPeer::DirectoryServiceOptions options;
        options.dhFile = material().dhFile();
        service = std::make_unique<TestPeer::TestDirectoryService>(options, script);
        service->start();
        esProxy = service->proxyString();
    }

    // The account is copied as it stands now, so a test changes account before this call, or
    // changes the returned script before passing it to startService().
    TestPeer::DirectoryScript script() const
    {
        TestPeer::DirectoryScript made;
        made.accounts = {account};
        return made;
    }

    // All files are written before the process starts, as it may read them right away. The extra
    // arguments follow the fixed ones.
    void startReceiver(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"-nosplash", "-esdir", "es.test", "Tralvic.Log.Level=DEBUG"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The installation's files: the directory service's Ice properties in
        // /etc/opt (the test's own, for the receiver alone), the SSL files in
        // "certs" under the receiver's working directory.
        const std::string etc = etcOpt.path() + "/vadidurarizu/tralvic";
        std::filesystem::create_directories(etc);
        writeFile(etc + "/esconfig", "EnterpriseService.Proxy=" + esProxy + "\n");
        material().installReceiverFiles(installDir.path() + "/certs");
        // This object only builds the command: program() gives what is executed, and args()
        // carries the real program's path along with its arguments. Nothing uses it once the
        // process is started.
        const OwnEtcOpt own(etcOpt.path());
        receiver = std::make_unique<ChildProcess>(own.program(), own.args(binDir() + "/tralvic-driven", args),
                                                  std::map<std::string, std::string>{
                                                      {"DISPLAY", server.name()},
                                                      {"HOME", home.path()},
                                                      {"XDG_CONFIG_HOME", home.path()},
                                                      {"XDG_RUNTIME_DIR", home.path()}},
                                                  workDir.path(), installDir.path());
    }

    std::string log() const { return readFile(home.path() + "/.vadidurarizu/tralvic/lumo.log"); }
    std::string out() const { return receiver->out(); }
    bool outSays(const std::string& text, std::size_t times = 1)
    {
        // The output is counted from the start of the run, so text printed before this call counts
        // too. To wait for a repeat, pass the total expected, not 1.
        return receiver->waitFor([&] { return occurrences(receiver->out(), text) >= times; }, 30000);
    }
    std::string diagnosis() const { return out() + receiver->err() + log(); }
    // Every sender has a working session: authorised, channels open, updates asked for.
    void expectEverySenderServed()
    {
        // One call of each kind is enough, and earlier calls count, so this proves a first
        // connection and not a later reconnection. The checks do not stop at a failure, so each
        // sender is reported.
        for (const auto& sender : senders) {
            EXPECT_TRUE(sender->log().waitFor("Security.Authorize", 1, std::chrono::seconds(30))) << diagnosis();
            EXPECT_TRUE(sender->log().waitFor("Display.requestImageUpdate", 1, std::chrono::seconds(30)))
                << diagnosis();
        }
    }

    // Members are destroyed in reverse order: the receiver, declared last, goes first, while its
    // directory service, senders, folders and this display still exist.
    XvfbServer server{{"-screen", "0", "1280x1024x24", "-nolisten", "tcp"}};
    TempDir home;
    TempDir workDir;
    TempDir installDir; // the receiver's working directory
    TempDir etcOpt;     // /etc/opt as the receiver sees it
    std::vector<std::unique_ptr<TestPeer::TestSender>> senders;
    TestPeer::DirectoryAccount account;
    std::unique_ptr<TestPeer::TestDirectoryService> service;
    std::string esProxy;
    std::unique_ptr<ChildProcess> receiver;
};

// Of the three queued logins the first has a wrong password, the second lacks the domain and has
// the password in the wrong case, and only the third matches the account. That gives three
// dialogs, three authentications and two messages.
TEST_F(EnterpriseStartup, logs_in_on_the_third_attempt_connects_every_sender_re_authenticates_and_ends_the_session)
{
    startService(script());
    startReceiver();
    // All answers are written ahead, before any dialog is known to be open. A tab parts the user
    // name from the password.
    ASSERT_TRUE(receiver->write("login CORP\\bob\twrong\nlogin bob\tS3CRET\nlogin CORP\\bob\ts3cret\n"));

    expectEverySenderServed();
    // Three matches with an empty name also show that a refused name is not carried over into the
    // next dialog.
    EXPECT_EQ(occurrences(out(), "credentials \"Authenticate Enterprise Service es.test\" enabled \"\""), 3u) << out();
    EXPECT_EQ(occurrences(out(), "message 14\n"), 2u) << out();
    EXPECT_EQ(service->log().count("Session.authenticate"), 3u);
    for (const auto& sender : senders) {
        // The logon must name the user with the domain, and its logged arguments show a
        // placeholder where the password would be.
        const auto logons = sender->log().calls("Security.AuthenticateUserDomainPassword");
        ASSERT_FALSE(logons.empty());
        EXPECT_NE(logons[0].arguments.find("CORP\\bob <hidden>"), std::string::npos) << logons[0].arguments;
    }

    // Later the user asks to connect all sessions: the directory logs in anew,
    // asking for the password only.
    ASSERT_TRUE(receiver->write("connect-all\nlogin -\ts3cret\n"));
    EXPECT_TRUE(outSays("ok: connect-all")) << diagnosis();
    EXPECT_TRUE(outSays("credentials \"Authenticate Enterprise Service es.test\" disabled \"CORP\\bob\"")) << out();
    EXPECT_TRUE(service->log().waitFor("Session.lookupMySystems", 1));
    // The service's counts run on from the first login: three authentications there and one now
    // make four. Waiting for the fourth ensures that the new session exists before the session
    // counts below are read.
    EXPECT_TRUE(service->log().waitFor("Session.authenticate", 4, std::chrono::seconds(30)));
    // One session destroyed and two created means that the first was ended and replaced, not kept
    // beside the new one.
    EXPECT_EQ(service->log().count("Service.destroySession"), 1u);
    EXPECT_EQ(service->log().count("Service.createSession"), 2u);

    receiver->signal(SIGTERM);
    EXPECT_EQ(receiver->waitExit(30000), 0) << diagnosis();
    // The second destruction belongs to the session opened by connect-all. It is read after the
    // exit, when the receiver can make no further calls.
    EXPECT_EQ(service->log().count("Service.destroySession"), 2u) << "the session ends with the receiver";
    EXPECT_EQ(service->openSessions(), 0u);
    // The log is written at DEBUG level, so this covers the detailed lines as well.
    EXPECT_EQ(log().find("s3cret"), std::string::npos);
}

TEST_F(EnterpriseStartup, with_esdirsettings_reads_the_users_settings_from_the_service_and_saves_them_there)
{
    // Set before script() copies the account. The first setting is to be taken over, while the log
    // file name and the authority file are to keep the receiver's own values.
    account.settings = {{"Tralvic.IsSnapEnabled", "no"},
                        {"Tralvic.Log.Filename", "/tmp/elsewhere.log"},
                        {"Tralvic.EnterpriseDirectory.CertAuthFile", "/tmp/someone-elses-ca.pem"}};
    startService(script());
    startReceiver({"-esdirsettings"});
    ASSERT_TRUE(receiver->write("login CORP\\bob\ts3cret\n"));
    expectEverySenderServed();
    EXPECT_EQ(service->log().count("Session.getUserSettings"), 1u);

    receiver->signal(SIGTERM);
    EXPECT_EQ(receiver->waitExit(30000), 0) << diagnosis();
    // Read after the exit, since the settings are saved as the receiver ends.
    const auto saved = service->log().calls("Session.setUserSettings");
    ASSERT_EQ(saved.size(), 1u) << diagnosis();
    // The added line breaks let the searches below match whole lines, the first and last included.
    const std::string settings = "\n" + saved[0].arguments + "\n";
    EXPECT_NE(settings.find("\nTralvic.IsSnapEnabled=0\n"), std::string::npos) << "read, converted and saved back";
    EXPECT_NE(settings.find("\nTralvic.Log.Filename=" + home.path() + "/.vadidurarizu/tralvic/lumo.log\n"),
              std::string::npos)
        << settings;
    EXPECT_NE(settings.find("\nTralvic.EnterpriseDirectory.CertAuthFile=cacert.pem\n"), std::string::npos) << settings;
    EXPECT_EQ(log().find("ERROR - EsPropertiesArchive<T>::restore refused"), std::string::npos)
        << "the service hands the saved local-only settings back on every run";
    EXPECT_EQ(service->log().count("Service.destroySession"), 1u);
}

// One start-up failure: script alters the service's behaviour, answers is fed to the dialogs,
// messages lists the expected message numbers in order, and logged is the text expected after the
// common error prefix. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct FailureCase
{
    const char* name;
    std::function<void(TestPeer::DirectoryScript&)> script;
    const char* answers;
    std::vector<std::string> extraArgs;
    bool serviceAbsent;
    std::vector<int> messages;
    const char* logged;
};

class EnterpriseStartupFailure : public EnterpriseStartup, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(EnterpriseStartupFailure, shows_its_catalogue_message_and_ends_without_a_session)
{
    const FailureCase& c = GetParam();
    TestPeer::DirectoryScript made = script();
    c.script(made);
    startService(made);
    // The service still runs, so its log stays usable below; only the address given to the
    // receiver leads to a port where nobody listens.
    if (c.serviceAbsent)
        esProxy = "enterpriseservice:ssl -h 127.0.0.1 -p " + std::to_string(freeLoopbackPort());
    std::vector<std::string> args = c.extraArgs;
    // "CA" stands for a setting whose path is known only once the SSL material has been made,
    // which is after the parameter list is built.
    for (std::string& arg : args) {
        if (arg == "CA")
            arg = "Tralvic.EnterpriseDirectory.CertAuthFile=" + material().caFile();
    }
    startReceiver(args);
    ASSERT_TRUE(receiver->write(c.answers));

    EXPECT_EQ(receiver->waitExit(60000), 1) << diagnosis();
    std::vector<int> shown;
    // out() is called afresh at each step; the positions agree because the process has ended and
    // its output no longer grows. The number starts 8 characters on, after "message ", and stoi
    // stops at the line's end, so "message 14" gives 14.
    for (std::string::size_type at = out().find("message "); at != std::string::npos;
         at = out().find("message ", at + 1))
        shown.push_back(std::stoi(out().substr(at + 8)));
    EXPECT_EQ(shown, c.messages) << out();
    EXPECT_NE(log().find(std::string("ERROR - ReceiverApplication::run ") + c.logged), std::string::npos)
        << log();
    // A login is queued in this case too, so a receiver that did fall back could go on to open a
    // session and be caught here.
    if (c.extraArgs == std::vector<std::string>{"CA"}) {
        EXPECT_EQ(service->log().count("Service.createSession"), 0u) << "no fallback to anonymous Diffie-Hellman";
    }
    for (const auto& sender : senders)
        EXPECT_TRUE(sender->log().calls().empty()) << "no sender was contacted";
}

constexpr int Refused = Receiver::Error::EsAuthenticationFailed;

// An empty message list means that no message box may appear, only the log line. Three refusals
// use up the attempts, which matches the login above that succeeds on its third. Indexing
// accounts[0] is valid because script() puts in exactly one account.
INSTANTIATE_TEST_SUITE_P(
    StartUp, EnterpriseStartupFailure,
    ::testing::Values(
        FailureCase{"NoServiceThere", [](TestPeer::DirectoryScript&) {}, "", {}, true, {},
                    "Setting Enterprise Directory failed."},
        FailureCase{"LoginCancelled", [](TestPeer::DirectoryScript&) {}, "cancel\n", {}, false, {},
                    "Setting Enterprise Directory failed."},
        FailureCase{"ThreeRefusals", [](TestPeer::DirectoryScript& s) { s.refuseLogins = true; },
                    "login CORP\\bob\ts3cret\nlogin CORP\\bob\ts3cret\nlogin CORP\\bob\ts3cret\n", {}, false,
                    {Refused, Refused, Refused}, "Setting Enterprise Directory failed."},
        FailureCase{"NoSystemsAssigned", [](TestPeer::DirectoryScript& s) { s.accounts[0].systems.clear(); },
                    "login CORP\\bob\ts3cret\n", {}, false, {Receiver::Error::EsNoSystemsAssigned},
                    "No systems were assigned to the user in the Enterprise Directory Service!"},
        FailureCase{"LookupFails", [](TestPeer::DirectoryScript& s) { s.failLookups = true; },
                    "login CORP\\bob\ts3cret\n", {}, false, {Receiver::Error::EsLookupFailed},
                    "Looking up systems in the Enterprise Directory Service failed!"},
        FailureCase{"AuthorityAgainstAnAnonymousService", [](TestPeer::DirectoryScript&) {},
                    "login CORP\\bob\ts3cret\n", {"CA"}, false, {},
                    "Setting Enterprise Directory failed."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

} // namespace
