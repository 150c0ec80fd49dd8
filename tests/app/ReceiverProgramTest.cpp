// The receiver run as a program: its command line, exit statuses, log, embedded
// start with the endpoint file and the Start rendezvous, and the orderly end on
// interrupt and terminate signals.

#include "ChildProcess.h"
#include "MuteJackServer.h"
#include "OwnEtcOpt.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "WithoutMachineEtcOpt.h"
#include "XvfbGuard.h"

#include <IceTralvicTypeInfo.h>

#include <Ice/Ice.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace TestSupport;

namespace {

std::string tralvic()
{
    return binDir() + "/tralvic";
}

// text with its build date (as __DATE__ writes it, "Dec  5 2026") put as DATE:
// the receiver and this test may be compiled either side of a midnight.
std::string dateless(const std::string& text)
{
    static const std::regex date("Build Date: [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}");
    return std::regex_replace(text, date, "Build Date: DATE");
}

// text without the lines of Ice's process logger (each begins "-! ").
std::string withoutIceWarnings(const std::string& text)
{
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, 3, "-! ") != 0)
            kept += text.substr(at, end - at);
        at = end;
    }
    return kept;
}

// The director's activation, the last step before the event loop, fills the
// control panel: the image quality's handler then writes this DEBUG line.
const char kActivated[] = "ImageCodecQualityHandler::updateDomain - try to set image quality to";

// A receiver run in a home directory of its own, with a /etc/opt of the test's
// own where one can be had (and never the machine's installed files).
class ReceiverRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_etcOpt.skipReason().empty())
            GTEST_SKIP() << m_etcOpt.skipReason();
    }

    std::map<std::string, std::string> env() const
    {
        return {{"HOME", m_home.path()}, {"XDG_CONFIG_HOME", m_home.path()}, {"XDG_RUNTIME_DIR", m_home.path()}};
    }
    std::string logText() const { return readFile(m_home.path() + "/.vadidurarizu/tralvic/lumo.log"); }
    bool logHas(const std::string& text) const { return logText().find(text) != std::string::npos; }
    std::string settingsArchive() const { return m_home.path() + "/Ostrel/tralvic.conf"; }

    // tralvic run with args and vars to its end.
    ProgramResult run(const std::vector<std::string>& args, const std::map<std::string, std::string>& vars) const
    {
        return runProgram(m_etcOpt.program(tralvic()), m_etcOpt.args(tralvic(), args), vars);
    }
    // program run with args in the background, in workingDirectory (empty: the test's).
    std::unique_ptr<ChildProcess> background(const std::string& program, const std::vector<std::string>& args,
                                             const std::map<std::string, std::string>& vars,
                                             const std::string& workingDirectory = std::string()) const
    {
        return std::make_unique<ChildProcess>(m_etcOpt.program(program), m_etcOpt.args(program, args), vars,
                                              m_output.path(), workingDirectory);
    }
    // program: tralvic, or tralvic-driven where a test must see the message boxes.
    std::unique_ptr<ChildProcess> start(std::vector<std::string> args, const std::string& program = tralvic())
    {
        args.push_back("Tralvic.Log.Level=DEBUG");
        // A settings file of the test's own, in place of the installation's.
        args.insert(args.begin(), {"-config", m_home.file("tralvicconfig")});
        return background(program, args, env());
    }

    // The signal was taken by the interrupt handler, which only ends the event loop.
    void expectEndedByTheSignal(int signal) const
    {
        EXPECT_TRUE(logHas("VRXApplication::shutdownOnInterruptCallback, signal: " + std::to_string(signal)))
            << logText();
    }

    TempDir m_home;
    TempDir m_output;
    TempDir m_etcOptFolder; // stands for /etc/opt
    WithoutMachineEtcOpt m_etcOpt{m_etcOptFolder.path()};
};

// ---- Version and usage ----

struct InfoCase
{
    const char* option;
    bool isVersion;
};

class InfoOptions : public ReceiverRun, public ::testing::WithParamInterface<InfoCase>
{
};

TEST_P(InfoOptions, writes_its_text_on_standard_error_and_exits_with_zero)
{
    const ProgramResult result = run({GetParam().option}, env());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    const std::string expected =
        GetParam().isVersion
            ? std::string("Ostrel Lumo Receiver - Version 5.4.5    Build Date: DATE\n")
            : "Usage: " + tralvic() +
                  "\n [-config file]\n [-directory file | -esdir service1 service2 ... [-esdirsettings]]\n"
                  " [-nosplash]\n [-v | -ver | -version]\n [-h | -help | -?]\n\n";
    EXPECT_EQ(dateless(result.err), expected);
}

INSTANTIATE_TEST_SUITE_P(AllSpellings, InfoOptions,
                         ::testing::Values(InfoCase{"-version", true}, InfoCase{"-ver", true},
                                           InfoCase{"-v", true}, InfoCase{"-help", false},
                                           InfoCase{"-h", false}, InfoCase{"-?", false}),
                         [](const ::testing::TestParamInfo<InfoCase>& info) {
                             const std::string option = info.param.option;
                             return option == "-?" ? std::string("question") : option.substr(1);
                         });

TEST_F(ReceiverRun, first_of_help_and_version_wins)
{
    EXPECT_EQ(run({"-h", "-v"}, env()).err.rfind("Usage: ", 0), 0u);
    EXPECT_EQ(run({"-v", "-h"}, env()).err.rfind("Ostrel Lumo Receiver - ", 0), 0u);
}

// ---- Command-line errors ----

TEST_F(ReceiverRun, more_than_256_arguments_end_with_status_1)
{
    std::vector<std::string> args(255, "x=1");
    args.push_back("-v"); // 257 with the program name
    const ProgramResult tooMany = run(args, env());
    EXPECT_EQ(tooMany.exitStatus, 1);
    EXPECT_EQ(tooMany.out, "Error: number of command line arguments greater than 256\n");

    args.erase(args.begin()); // 256 are accepted
    EXPECT_EQ(run(args, env()).exitStatus, 0);
}

// A start that ends after "-enableIceAutomation" has made the automation hook,
// through an option that ends the process or a failure before the application
// runs: the process says its own text and nothing else (the hook's
// communicator is not left to global destruction, where Ice would complain).
TEST_F(ReceiverRun, automation_option_then_an_early_end_says_only_its_own_text)
{
    const std::string missing = "Filename not specified with -enableIceAutomation command line option!\n";
    const std::string version = "Ostrel Lumo Receiver - Version 5.4.5    Build Date: DATE\n";
    const std::string unhandled = "main: Unhandled Exception.\n";
    const std::string endpoint = m_home.file("endpoint");
    // Ice's own option names a configuration file that is not there: Ice's
    // property parser throws before the application exists.
    const std::string noConfig = "--Ice.Config=" + m_home.file("no-such-ice-config");
    const struct
    {
        std::vector<std::string> args;
        int status;
        const std::string& err;
    } cases[] = {{{"-enableIceAutomation"}, 1, missing},
                 {{"-enableIceAutomation", "-nosplash"}, 1, missing},
                 {{"-enableIceAutomation", ""}, 1, missing},
                 {{"--enableIceAutomation"}, 1, missing},
                 {{"-enableIceAutomation", endpoint, "-v"}, 0, version},
                 {{"-enableIceAutomation", endpoint, noConfig}, 1, unhandled}};
    for (const auto& each : cases) {
        const ProgramResult result = run(each.args, env());
        EXPECT_EQ(result.exitStatus, each.status) << each.args.back();
        // Ice's own warnings (its process logger's "-! " lines: the old ACM
        // property names) come before the receiver's line.
        EXPECT_EQ(dateless(withoutIceWarnings(result.err)), each.err) << each.args.back() << ": " << result.err;
    }
    EXPECT_FALSE(fileExists(endpoint));
}

// The start's first steps, in order: the communicator, then (once the log is
// up) the Ice facade's object adapter, then the X display. A step that fails
// ends the start with its own error, with a display and without one: a broken
// communicator before the log banner is written, an adapter that cannot listen
// after it.
struct EarlyFailureCase
{
    const char* name;
    const char* iceConfig;
    const char* error; // on standard error or in the log
    bool logsBanner;
};

class EarlyFailure : public ReceiverRun, public ::testing::WithParamInterface<EarlyFailureCase>
{
};

TEST_P(EarlyFailure, ends_the_start_with_the_error_of_the_first_step_that_fails)
{
    REQUIRE_X_DISPLAY();
    if (!m_etcOpt.hasOwnEtcOpt())
        GTEST_SKIP() << "the Ice configuration file has a fixed path: " << OwnEtcOpt::unavailable();
    std::filesystem::create_directories(m_etcOptFolder.path() + "/vadidurarizu/tralvic");
    m_etcOptFolder.write("vadidurarizu/tralvic/config", GetParam().iceConfig);
    const char* display = std::getenv("DISPLAY");
    for (const std::string& shown : {std::string(display ? display : ""), std::string(":987")}) {
        std::map<std::string, std::string> vars = env();
        vars["DISPLAY"] = shown;
        const ProgramResult result = run({"-nosplash"}, vars);
        EXPECT_EQ(result.exitStatus, 1) << shown;
        // On a line of its own: a library the receiver loads may have had its
        // say before (an audio library's warning about the machine, say).
        EXPECT_NE(("\n" + result.err).find("\nOstrel Lumo Receiver: "), std::string::npos)
            << result.err;
        EXPECT_NE((result.err + logText()).find(GetParam().error), std::string::npos)
            << result.err << logText();
        EXPECT_EQ(result.err.find("Cannot open the X display"), std::string::npos) << result.err;
        EXPECT_EQ(logHas("Build Date: "), GetParam().logsBanner) << shown << "\n" << logText();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EarlyFailure,
    ::testing::Values(EarlyFailureCase{"communicator",
                                       "Ice.Plugin.Broken=NoSuchLibrary:createBroken\n",
                                       "PluginInitializationException", false},
                      // An address of no interface here (TEST-NET-3): the adapter cannot listen.
                      EarlyFailureCase{"object_adapter", "Ice.Default.Host=203.0.113.1\n",
                                       "ERROR - IceFacade::createAdapter: ", true}),
    [](const ::testing::TestParamInfo<EarlyFailureCase>& info) {
        return std::string(info.param.name);
    });

// Qt would abort the process without a display of its own to connect to.
TEST_F(ReceiverRun, without_an_x_display_ends_with_status_1_and_says_why)
{
    std::map<std::string, std::string> vars = env();
    vars["DISPLAY"] = ":987";
    const ProgramResult result = run({"-config", m_home.file("tralvicconfig"), "-nosplash"}, vars);
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_NE(result.err.find("Cannot open the X display :987"), std::string::npos) << result.err;
}

// Without Xlib's thread support the receiver cannot run: a failure, not success.
TEST_F(ReceiverRun, without_xlib_threads_ends_with_status_1_and_says_why)
{
    REQUIRE_X_DISPLAY();
    std::map<std::string, std::string> vars = env();
    vars["LD_PRELOAD"] = FAILING_XINITTHREADS;
    // Under the address sanitizer its runtime is not first in the preloaded list.
    vars["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    const ProgramResult result = run(
        {"-config", m_home.file("tralvicconfig"), "-nosplash", "Tralvic.Log.Level=DEBUG"}, vars);
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_TRUE(logHas("ERROR - ReceiverApplication::run XInitThreads failed")) << logText();
}

TEST_F(ReceiverRun, existing_endpoint_file_ends_with_status_1_and_stays_as_it_was)
{
    REQUIRE_X_DISPLAY();
    const std::string endpoint = m_home.write("endpoint", "left over");
    auto receiver = start({"-nosplash", "-enableIceAutomation", endpoint});
    EXPECT_EQ(receiver->waitExit(), 1);
    EXPECT_EQ(readFile(endpoint), "left over");
    EXPECT_TRUE(logHas("ReceiverApplication::writeEndpoint File already exists!"));
    EXPECT_TRUE(logHas("ReceiverApplication::run:"));
    EXPECT_FALSE(fileExists(settingsArchive()));
}

// A sender directory that gives no host ends the run with one ERROR line.
struct DirectoryFailureCase
{
    const char* name;
    std::vector<std::string> options;
    const char* logLine;
};

class DirectoryFailure : public ReceiverRun, public ::testing::WithParamInterface<DirectoryFailureCase>
{
};

// Embedded, message dialogs are off: the directory's message is dropped without
// a word, and the run ends with its error line.
TEST_P(DirectoryFailure, ends_the_embedded_run_with_one_error_line_and_no_message)
{
    REQUIRE_X_DISPLAY();
    std::vector<std::string> args{"-enableIceAutomation", m_home.file("endpoint")};
    // Placeholders: HOME a folder, OTHERS a file without the user. (A missing
    // file would have the file chooser ask for one, embedded too.)
    const std::map<std::string, std::string> paths{
        {"HOME", m_home.path()},
        {"OTHERS", m_home.write("others.txt", "# nobody here\nx someone-else h\n")}};
    for (const std::string& option : GetParam().options)
        args.push_back(paths.count(option) ? paths.at(option) : option);
    // The driven receiver tells every message box it sees.
    auto receiver = start(args, binDir() + "/tralvic-driven");
    EXPECT_EQ(receiver->waitExit(), 1);
    EXPECT_TRUE(logHas(std::string("ERROR - ReceiverApplication::run ") + GetParam().logLine)) << logText();
    EXPECT_EQ(receiver->out().find("message "), std::string::npos) << receiver->out();
    EXPECT_FALSE(fileExists(m_home.file("endpoint")));
    EXPECT_FALSE(fileExists(settingsArchive()));
    // The automation hook went with its communicator before the process ended.
    EXPECT_EQ(receiver->err().find("communicator not destroyed"), std::string::npos) << receiver->err();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DirectoryFailure,
    ::testing::Values(
        DirectoryFailureCase{"folder_as_file", {"-directory", "HOME"}, "Directory not found or can't access!"},
        DirectoryFailureCase{"user_not_listed", {"-directory", "OTHERS"}, "User not found in directory!"},
        DirectoryFailureCase{"enterprise_service", {"-esdir", "es.example"}, "Setting Enterprise Directory failed."}),
    [](const ::testing::TestParamInfo<DirectoryFailureCase>& info) { return std::string(info.param.name); });

TEST_F(ReceiverRun, directory_file_gives_the_users_senders_in_order)
{
    REQUIRE_X_DISPLAY();
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::string file = m_home.write(
        "senders.txt", std::string("# senders\nANY someone-else h0\nDOMAIN ") + account->pw_name +
                           " senderB senderA senderB\nDOMAIN " + account->pw_name + " later\n");
    auto receiver = start({"-enableIceAutomation", m_home.file("endpoint"), "-directory", file});
    ASSERT_TRUE(receiver->waitFor([this] { return fileExists(m_home.file("endpoint")); })) << logText();
    const std::string log = logText();
    const std::size_t found = log.find("DEBUG - FileDirectory::getHostNames - Found 3 senders:\n");
    ASSERT_NE(found, std::string::npos) << log;
    std::size_t at = found;
    for (const char* host : {"senderB", "senderA", "senderB"}) {
        at = log.find(std::string("DEBUG -     ") + host + "\n", at + 1);
        EXPECT_NE(at, std::string::npos) << host;
    }
    EXPECT_EQ(log.find("later"), std::string::npos);
    receiver->signal(SIGTERM);
    EXPECT_EQ(receiver->waitExit(), 0) << receiver->err();
}

TEST_F(ReceiverRun, user_messages_follow_the_system_locale)
{
    REQUIRE_X_DISPLAY();
    auto environment = env();
    environment["LC_ALL"] = "de_DE.UTF-8";
    environment["LANG"] = "de_DE.UTF-8";
    // Not embedded, so the message is shown; the driven receiver's user closes
    // its box and tells its text. (A directory file that exists: a missing one
    // would have the receiver ask for one first.)
    const std::string others = m_home.write("others.txt", "# nobody here\nx someone-else h\n");
    // The translation is read from the working directory: the program's folder.
    const auto receiver = background(binDir() + "/tralvic-driven", {"-directory", others, "Tralvic.Log.Level=DEBUG"},
                                     environment, binDir());
    EXPECT_TRUE(receiver->waitFor([&receiver] {
        return receiver->out().find("message 4\ntext \"Benutzer nicht im Verzeichnis gefunden!\"\n") !=
               std::string::npos;
    })) << receiver->out()
        << logText();
    receiver->signal(SIGKILL);
    receiver->waitExit();
}

// ---- Plain run: log banner, signals, settings ----

class EndingSignal : public ReceiverRun, public ::testing::WithParamInterface<int>
{
};

TEST_P(EndingSignal, ends_the_event_loop_and_saves_the_settings)
{
    REQUIRE_X_DISPLAY();
    auto receiver = start({"-nosplash", "Tralvic.Log.MaxFileSize=2048"});
    ASSERT_TRUE(receiver->waitFor([this] { return logHas(kActivated); })) << receiver->err();
    receiver->signal(GetParam());
    EXPECT_EQ(receiver->waitExit(), 0) << receiver->err();

    const std::string rule(53, '#');
    const std::regex banner("^(\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d INFO  - (.*)\n){5}");
    const std::string log = logText();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, banner)) << log;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; lines.size() < 5 && (end = log.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(dateless(log.substr(at + 26, end - at - 26)));
    EXPECT_EQ(lines, (std::vector<std::string>{rule, "#", "# Ostrel Lumo Receiver Version 5.4.5    Build Date: DATE",
                                               "#", rule}));
    expectEndedByTheSignal(GetParam());
    EXPECT_NE(readFile(settingsArchive()).find("MaxFileSize=2048"), std::string::npos)
        << readFile(settingsArchive());
}

INSTANTIATE_TEST_SUITE_P(InterruptAndTerminate, EndingSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// ---- Embedded run ----

// The controlling program's event handler: counts OnExit.
class ExitRecorder final : public ZyrTralvic::IIceAppEvents
{
public:
    void OnExit(const Ice::Current&) override { ++exits; }
    std::atomic<int> exits{0};
};

// A controlling program's side of the automation interface.
class Controller
{
public:
    // Serves an event handler on loopback and installs it at the receiver.
    IceUtil::Handle<ExitRecorder> addEventHandler()
    {
        IceUtil::Handle<ExitRecorder> recorder = new ExitRecorder;
        Ice::ObjectAdapterPtr adapter =
            m_communicator->createObjectAdapterWithEndpoints("Events", "tcp -h 127.0.0.1");
        ZyrTralvic::IIceAppEventsPrx handler =
            ZyrTralvic::IIceAppEventsPrx::uncheckedCast(adapter->addWithUUID(recorder));
        adapter->activate();
        app->AddEventHandler(handler);
        return recorder;
    }

    explicit Controller(const std::string& proxy)
    {
        Ice::InitializationData data;
        data.properties = Ice::createProperties();
        data.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
        data.properties->setProperty("IceSSL.VerifyPeer", "0");
        data.properties->setProperty("IceSSL.Ciphers", "ADH:@SECLEVEL=0");
        data.properties->setProperty("IceSSL.Protocols", "tls1_2");
        data.properties->setProperty("Ice.Default.EncodingVersion", "1.0");
        m_communicator = Ice::initialize(data);
        app = ZyrTralvic::IIceAppPrx::checkedCast(m_communicator->stringToProxy(proxy));
    }
    ~Controller() { m_communicator->destroy(); }

    ZyrTralvic::IIceAppPrx app;

private:
    Ice::CommunicatorPtr m_communicator;
};

class EmbeddedRun : public ReceiverRun
{
protected:
    // Starts the receiver embedded and returns the proxy text of its endpoint file.
    std::string startEmbedded(const std::vector<std::string>& settings = {})
    {
        std::vector<std::string> args{"-nosplash", "-enableIceAutomation", m_endpoint};
        args.insert(args.end(), settings.begin(), settings.end());
        m_receiver = start(args);
        EXPECT_TRUE(m_receiver->waitFor([this] { return readFile(m_endpoint).size() > 30; }))
            << m_receiver->err();
        const std::string text = readFile(m_endpoint);
        const std::regex line("^TralvicAutomation\\.Proxy=\"([^\"\n]+ -t -e 1\\.[01]:ssl -h 127\\.0\\.0\\.1 -p \\d+[^\"\n]*)\"$");
        std::smatch match;
        EXPECT_TRUE(std::regex_match(text, match, line)) << text;
        return match.size() > 1 ? match[1].str() : std::string();
    }

    // Still waiting for Start: a stop is refused as pending (the answer before
    // Start), and the director is not yet activated.
    void expectWaitingForStart(const std::string& proxy)
    {
        Controller controller(proxy);
        ASSERT_TRUE(controller.app);
        EXPECT_THROW(controller.app->Stop(), ZyrTralvic::IIcePendingException);
        EXPECT_TRUE(m_receiver->isRunning());
        EXPECT_FALSE(logHas(kActivated));
    }

    std::string m_endpoint = m_home.file("endpoint");
    std::unique_ptr<ChildProcess> m_receiver;
};

TEST_F(EmbeddedRun, endpoint_file_holds_one_quoted_proxy_for_its_owner_only)
{
    REQUIRE_X_DISPLAY();
    const std::string proxy = startEmbedded();
    EXPECT_FALSE(proxy.empty());
    struct stat info = {};
    ASSERT_EQ(stat(m_endpoint.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    expectWaitingForStart(proxy);
    m_receiver->signal(SIGTERM);
    EXPECT_EQ(m_receiver->waitExit(), 0);
}

TEST_F(EmbeddedRun, waits_for_start_then_ends_in_order_without_saving_settings)
{
    REQUIRE_X_DISPLAY();
    const std::string proxy = startEmbedded();
    expectWaitingForStart(proxy);

    Controller controller(proxy);
    ASSERT_TRUE(controller.app);
    std::string version;
    controller.app->GetVersion(version);
    EXPECT_EQ(version, "Version 5.4.5");
    controller.app->Start();
    ASSERT_TRUE(m_receiver->waitFor([this] { return logHas(kActivated); }));

    m_receiver->signal(SIGTERM);
    EXPECT_EQ(m_receiver->waitExit(), 0) << m_receiver->err();
    expectEndedByTheSignal(SIGTERM);
    EXPECT_FALSE(fileExists(settingsArchive()));
    EXPECT_TRUE(fileExists(m_endpoint)); // never removed by the receiver
}

TEST_F(EmbeddedRun, stop_from_the_controlling_program_ends_the_run)
{
    REQUIRE_X_DISPLAY();
    Controller controller(startEmbedded());
    ASSERT_TRUE(controller.app);
    EXPECT_THROW(controller.app->Stop(), ZyrTralvic::IIcePendingException); // not started yet
    IceUtil::Handle<ExitRecorder> events = controller.addEventHandler();
    bool installed = false;
    controller.app->IsEventHandlerInstalled(installed);
    EXPECT_TRUE(installed);
    controller.app->Start();
    ASSERT_TRUE(m_receiver->waitFor([this] { return logHas(kActivated); }));
    controller.app->Stop();
    EXPECT_EQ(events->exits, 1); // told before Stop returned
    EXPECT_EQ(m_receiver->waitExit(), 0) << m_receiver->err();
    EXPECT_FALSE(fileExists(settingsArchive()));
}

// The loop ended by Stop or a signal, with a session the controlling program
// made: its servant, which holds the director's session, goes with the
// automation hook before the director does, and the process ends in order.
class EndWithAutomationSession : public EmbeddedRun, public ::testing::WithParamInterface<bool>
{
};

TEST_P(EndWithAutomationSession, ends_with_status_0_and_no_communicator_left)
{
    REQUIRE_X_DISPLAY();
    Controller controller(startEmbedded());
    ASSERT_TRUE(controller.app);
    controller.app->Start();
    ZyrTralvic::IIceSessionPrx session;
    controller.app->CreateReceiverSession(session);
    ASSERT_TRUE(session);
    ASSERT_TRUE(m_receiver->waitFor([this] { return logHas(kActivated); }));
    if (GetParam())
        controller.app->Stop();
    else
        m_receiver->signal(SIGTERM);
    EXPECT_EQ(m_receiver->waitExit(), 0) << m_receiver->err() << logText();
    EXPECT_EQ(m_receiver->endSignal(), 0) << m_receiver->err();
    EXPECT_EQ(m_receiver->err().find("communicator not destroyed"), std::string::npos) << m_receiver->err();
}

INSTANTIATE_TEST_SUITE_P(StopOrSignal, EndWithAutomationSession, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Stop" : "SIGTERM");
                         });

// The wait for Start ends too; start-up then goes straight to the event loop,
// which the signal has asked to end. With the router login on, its dialogs
// would run an event loop of their own first, which would take that request:
// the receiver's own loop would then run for good.
class TerminateWhileWaiting : public EmbeddedRun, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(TerminateWhileWaiting, ends_without_saving_settings)
{
    REQUIRE_X_DISPLAY();
    expectWaitingForStart(startEmbedded({GetParam()}));
    m_receiver->signal(SIGTERM);
    EXPECT_EQ(m_receiver->waitExit(), 0) << m_receiver->err() << logText();
    expectEndedByTheSignal(SIGTERM);
    EXPECT_FALSE(fileExists(settingsArchive()));
}

INSTANTIATE_TEST_SUITE_P(RouterLogin, TerminateWhileWaiting,
                         ::testing::Values("Tralvic.Network.Router.IsEnabled=0",
                                           "Tralvic.Network.Router.IsEnabled=1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "off" : "on");
                         });

// An interrupt while a router login dialog is open: the dialog's own loop takes
// the request to end the event loop, so it is made again before the event loop
// starts. The receiver ends as after any interrupt.
class InterruptInRouterLogin : public ReceiverRun, public ::testing::WithParamInterface<bool>
{
};

TEST_P(InterruptInRouterLogin, ends_the_receiver)
{
    REQUIRE_X_DISPLAY();
    const bool inPasswordDialog = GetParam();
    auto receiver = start({"-nosplash", "Tralvic.Network.Router.IsEnabled=1"}, binDir() + "/tralvic-driven");
    const auto shows = [&receiver](const std::string& label) {
        const std::string told = "input \"Ostrel Lumo Gateway\" \"" + label + "\"\n";
        return receiver->out().find(told) != std::string::npos;
    };
    const std::string user = "Please enter your Lumo Gateway username:";
    const std::string password = "Please enter your Lumo Gateway password:";
    ASSERT_TRUE(receiver->waitFor([&] { return shows(user); })) << receiver->out() << logText();
    if (inPasswordDialog) {
        ASSERT_TRUE(receiver->write("input someone\n"));
        ASSERT_TRUE(receiver->waitFor([&] { return shows(password); })) << receiver->out() << logText();
    }
    receiver->signal(SIGTERM);
    EXPECT_EQ(receiver->waitExit(), 0) << receiver->out() << receiver->err() << logText();
    expectEndedByTheSignal(SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(RouterDialog, InterruptInRouterLogin, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "password" : "user_name");
                         });

// The audio question asked on the GUI thread while starting and activating
// must not wait for ever on a JACK server that never answers.
TEST_F(EmbeddedRun, terminate_with_an_audio_server_that_never_answers_still_ends_in_order)
{
    REQUIRE_X_DISPLAY();
    MuteJackServer server;
    ASSERT_TRUE(server.isUp());
    startEmbedded();
    m_receiver->signal(SIGTERM);
    EXPECT_EQ(m_receiver->waitExit(60000), 0) << m_receiver->err();
    expectEndedByTheSignal(SIGTERM);
    EXPECT_TRUE(logHas("the JACK server did not answer"));
}

} // namespace
