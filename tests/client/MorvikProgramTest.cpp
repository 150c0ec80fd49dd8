#include "AssignedDesk.h"
#include "CxProcessFactory.h"
#include "GatewayTestSupport.h"
#include "LaunchTestSupport.h"
#include "PrivateFolders.h"
#include "RdesktopFolders.h"
#include "ProcessUtils.h"

#include "ChildProcess.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <fcntl.h>
#include <functional>
#include <future>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xlib.h>

using ostrel_dovra_clientlib::CxProcess;
using ostrel_dovra_clientlib::CxProcessFactory;

namespace {

using TestSupport::TempDir;
using TestSupport::TempHome;

// The test's temporary folders lie outside /tmp, which is a folder of the
// test's own for the clients it runs: /var/tmp (set before the fixture makes
// its folders).
struct TemporaryFoldersOutsideTmp
{
    TemporaryFoldersOutsideTmp() { setenv("TMPDIR", "/var/tmp", 1); }
};

// The viewable top-level window named title on display, or 0.
Window viewableWindowNamed(Display* display, const std::string& title)
{
    Window root = 0, parent = 0, found = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        char* name = nullptr;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            XFetchName(display, children[i], &name) && name) {
            if (title == name)
                found = children[i];
        }
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return found;
}

// Asks window to close, as a window manager does for the user.
void sendDeleteWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// A morvik run with HOME in a temporary folder and /opt and /tmp of the
// test's own (its installation and its pid file), through a script that
// gives it them in a mount namespace of its own (morvik() and the driven
// client; a client that starts a receiver keeps the /opt of the test
// program, where a ReceiverInstall lies); no display needed (offscreen
// platform).
class MorvikProgramTest : public ::testing::Test
{
protected:
    MorvikProgramTest()
    {
        env = {{"HOME", home.path()}, {"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", dir.path()}};
        writeHomeFile("morvdc.tarnix", "[morvdc]\nDebug=1\nDebugLogFile=" + log() + "\n");
    }
    void SetUp() override
    {
        if (!ClientTest::PrivateFolders::NamespaceUnavailable().empty())
            GTEST_SKIP() << ClientTest::PrivateFolders::NamespaceUnavailable();
    }

    // The client and the client with a driver, each with /tmp of the test's
    // own and its /opt (with ownOpt false, the test program's /opt).
    std::string morvik(bool ownOpt = true) const
    {
        return withFolders("morvik", TestSupport::binDir() + "/morvik", ownOpt);
    }
    std::string driven() const
    {
        return withFolders("morvik_driven", TestSupport::binDir() + "/../tests/morvik_driven", true);
    }
    std::string withFolders(const std::string& name, const std::string& program, bool ownOpt) const
    {
        std::vector<std::pair<std::string, std::string>> folders{{tmp.path(), "/tmp"}};
        if (ownOpt)
            folders.insert(folders.begin(), {opt.path(), "/opt"});
        return ClientTest::PrivateFolders::WriteProgramWithFolders(dir.file(ownOpt ? name : name + "-installed"),
                                                                   program, folders);
    }
    // The client's pid file, "/tmp/.morvik.pid" of the test's /tmp.
    std::string pidFile() const { return tmp.file(".morvik.pid"); }
    std::string log() const { return dir.file("debug.log"); }
    std::string internalSettings() const { return home.path() + "/.morvdc_int.tarnix"; }
    void writeHomeFile(const std::string& name, const std::string& text)
    {
        FILE* f = fopen((home.path() + "/" + name).c_str(), "w");
        fputs(text.c_str(), f);
        fclose(f);
    }
    // Starts a client (by default the program as shipped) that keeps running
    // in the background.
    std::unique_ptr<CxProcess> startClient(const std::string& program = std::string())
    {
        std::unique_ptr<CxProcess> p(CxProcessFactory::CreateProcess());
        p->SetPath(dir.path());
        p->SetName(std::filesystem::path(program.empty() ? morvik() : program).filename().string());
        for (const auto& [name, value] : env)
            p->AddEnvironment(name, value);
        p->Start();
        return p;
    }
    bool waitForLog(const std::string& text, int polls = 1000)
    {
        for (int i = 0; i < polls; ++i) {
            if (TestSupport::readFile(log()).find(text) != std::string::npos)
                return true;
            SleepMilliseconds(10);
        }
        return false;
    }
    // Waits until a detached child has exec'd its program (its program link
    // is no longer this test program's) or has ended, whichever comes.
    static void waitForExec(CxProcess& p)
    {
        while (ExecutableOfProcess(p.GetPid()) == ExecutableOfProcess(0) && !p.IsZombie())
            SleepMilliseconds(5);
    }
    // Ends a client through SIGTERM and returns whether it ended.
    static bool terminate(CxProcess& p)
    {
        kill(p.GetPid(), SIGTERM);
        for (int i = 0; i < 1000; ++i) {
            if (p.Wait())
                return true;
            SleepMilliseconds(10);
        }
        return false;
    }

    TemporaryFoldersOutsideTmp outside;
    TempHome home;
    TempDir dir;
    TempDir opt;
    TempDir tmp;
    std::map<std::string, std::string> env;
};

TEST_F(MorvikProgramTest, version_request_prints_two_lines_and_exits)
{
    const auto result = TestSupport::runProgram(morvik(), {"-other", "-v"}, env);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(std::regex_match(result.out, std::regex("Ostrel Tarnix Client\n3\\.2\\.0\\.0: [A-Z][a-z]{2} \\d{1,2} \\d{4}\n")))
        << result.out;
    EXPECT_FALSE(TestSupport::fileExists(pidFile()));
    EXPECT_FALSE(TestSupport::fileExists(log()));
}

// Both clients are the program with a driver that watches the hand-over
// signal's monitor.
TEST_F(MorvikProgramTest, second_start_hands_over_to_the_first_and_ends)
{
    env["MORVIK_DRIVE"] = "watch-signals";
    auto first = startClient(driven());
    ASSERT_GT(first->GetPid(), 0);
    ASSERT_TRUE(waitForLog("MorvikApplication::onHandleShowMainFormEvent()"));
    ASSERT_TRUE(waitForLog("MorvikDriver -- watching signals"));
    const std::string pidLine = std::to_string(first->GetPid()) + "\n";
    EXPECT_EQ(TestSupport::readFile(pidFile()), pidLine);
    EXPECT_NE(TestSupport::readFile(log()).find("# Ostrel Tarnix Client 3.2.0\n"), std::string::npos);

    const auto second = TestSupport::runProgram(driven(), {}, env, "", 20000);
    EXPECT_EQ(second.exitStatus, 0);
    EXPECT_TRUE(waitForLog("MorvikDriver -- signal observed"));
    EXPECT_EQ(TestSupport::readFile(pidFile()), pidLine);

    ASSERT_TRUE(terminate(*first));
    EXPECT_FALSE(TestSupport::fileExists(pidFile()));
    EXPECT_TRUE(TestSupport::fileExists(internalSettings()));
}

// The pid file names a live process of another program (its client ended
// and the pid was taken again, or someone planted it): the client starts and
// takes the file over, and that program gets no signal.
TEST_F(MorvikProgramTest, a_pid_file_naming_another_program_neither_stops_the_start_nor_signals_it)
{
    std::unique_ptr<CxProcess> other(CxProcessFactory::CreateProcess());
    other->SetPath("/bin");
    other->SetName("sleep");
    other->AddArgument("600");
    other->Start();
    ASSERT_GT(other->GetPid(), 0);
    waitForExec(*other);
    FILE* f = fopen(pidFile().c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "%d\n", other->GetPid());
    fclose(f);

    auto client = startClient();
    ASSERT_TRUE(waitForLog("MorvikApplication::onHandleShowMainFormEvent()")) << "the client never started";
    EXPECT_EQ(TestSupport::readFile(pidFile()), std::to_string(client->GetPid()) + "\n");
    EXPECT_FALSE(other->IsZombie()) << "the other program was signalled";
    ASSERT_TRUE(terminate(*client));
    other->Stop();
}

TEST_F(MorvikProgramTest, leftover_receiver_is_ended_only_when_it_is_one)
{
    // Stand-in receivers: a copy of sleep named tralvic, and a start script
    // whose name begins with tralvic; and an unrelated sleep, which survives.
    ASSERT_EQ(TestSupport::runProgram("/bin/cp", {"/bin/sleep", dir.file("tralvic")}).exitStatus, 0);
    const std::string script = dir.write("tralvic-start", "#!/bin/sh\n/bin/sleep 30\n");
    chmod(script.c_str(), 0755);
    struct Case
    {
        std::string path;
        std::string name;
        bool ended;
    } cases[] = {{dir.path(), "tralvic", true}, {dir.path(), "tralvic-start", true}, {"/bin", "sleep", false}};
    for (const Case& c : cases) {
        std::unique_ptr<CxProcess> victim(CxProcessFactory::CreateProcess());
        victim->SetPath(c.path);
        victim->SetName(c.name);
        victim->AddArgument("30");
        victim->Start();
        ASSERT_GT(victim->GetPid(), 0);
        waitForExec(*victim);
        writeHomeFile(".morvdc_int.tarnix", "Application.ProcessId.Lumo=" + std::to_string(victim->GetPid()) + "\n");

        auto client = startClient();
        ASSERT_TRUE(waitForLog("MorvikApplication::onHandleShowMainFormEvent()"));
        for (int i = 0; i < 200 && c.ended && !victim->IsZombie(); ++i)
            SleepMilliseconds(10);
        EXPECT_EQ(victim->IsZombie(), c.ended) << c.name;
        EXPECT_EQ(TestSupport::readFile(internalSettings()).find("ProcessId"), std::string::npos);
        ASSERT_TRUE(terminate(*client));
        remove(log().c_str());
    }
}

// The program file of a running client is replaced (an upgrade: a new file
// renamed over the old one), so that the running client's program shows as
// deleted: it is still the running client. A second start hands over to it
// (with the session bar) or runs on its own beside it (without), and in
// neither case takes the pid file over or ends the first client's receiver
// (a stand-in: a copy of sleep named tralvic, recorded as the receiver).
struct UpgradeCase
{
    const char* name;
    bool sessionBar;
};

class ReplacedProgram : public MorvikProgramTest, public ::testing::WithParamInterface<UpgradeCase>
{
};

TEST_P(ReplacedProgram, the_running_client_is_still_recognised)
{
    const UpgradeCase& c = GetParam();
    if (!c.sessionBar)
        writeHomeFile("morvdc.tarnix", "[morvdc]\nDebug=1\nDebugLogFile=" + log() + "\nConnectionBar.Enable=0\n");
    env["MORVIK_DRIVE"] = "watch-signals";
    const std::string installed = TestSupport::binDir() + "/../tests/morvik_driven";
    ASSERT_EQ(mkdir(dir.file("installed").c_str(), 0755), 0);
    const std::string program = dir.file("installed/morvik");
    ASSERT_EQ(TestSupport::runProgram("/bin/cp", {installed, program}).exitStatus, 0);
    const std::string client = withFolders("morvik-upgraded", program, true);
    auto first = startClient(client);
    ASSERT_GT(first->GetPid(), 0);
    ASSERT_TRUE(waitForLog("MorvikDriver -- watching signals")) << "the first client never started";
    const std::string pidLine = std::to_string(first->GetPid()) + "\n";
    ASSERT_EQ(TestSupport::readFile(pidFile()), pidLine);

    ASSERT_EQ(TestSupport::runProgram("/bin/cp", {"/bin/sleep", dir.file("tralvic")}).exitStatus, 0);
    std::unique_ptr<CxProcess> receiver(CxProcessFactory::CreateProcess());
    receiver->SetPath(dir.path());
    receiver->SetName("tralvic");
    receiver->AddArgument("600");
    receiver->Start();
    ASSERT_GT(receiver->GetPid(), 0);
    waitForExec(*receiver);
    writeHomeFile(".morvdc_int.tarnix", "Application.ProcessId.Lumo=" + std::to_string(receiver->GetPid()) + "\n");

    ASSERT_EQ(TestSupport::runProgram("/bin/cp", {installed, program + ".new"}).exitStatus, 0);
    ASSERT_EQ(rename((program + ".new").c_str(), program.c_str()), 0);
    ASSERT_EQ(ExecutableOfProcess(first->GetPid()), program + " (deleted)");

    if (c.sessionBar) {
        const auto second = TestSupport::runProgram(client, {}, env, "", 20000);
        EXPECT_EQ(second.exitStatus, 0) << "the second start did not hand over";
        EXPECT_TRUE(waitForLog("MorvikDriver -- signal observed"));
    } else {
        remove(log().c_str()); // the first keeps its own; the second starts a new one
        auto second = startClient(client);
        ASSERT_TRUE(waitForLog("MorvikApplication::onHandleShowMainFormEvent()")) << "the second client never started";
        EXPECT_TRUE(second->IsRunning());
        ASSERT_TRUE(terminate(*second));
    }
    EXPECT_EQ(TestSupport::readFile(pidFile()), pidLine);
    EXPECT_FALSE(receiver->IsZombie()) << "the first client's receiver was ended";
    ASSERT_TRUE(terminate(*first));
    EXPECT_FALSE(TestSupport::fileExists(pidFile()));
    receiver->Stop();
}

INSTANTIATE_TEST_SUITE_P(Upgrade, ReplacedProgram,
                         ::testing::Values(UpgradeCase{"with_the_session_bar", true},
                                           UpgradeCase{"without_the_session_bar", false}),
                         [](const ::testing::TestParamInfo<UpgradeCase>& info) { return std::string(info.param.name); });

TEST_F(MorvikProgramTest, without_the_session_bar_a_second_client_runs_on_its_own)
{
    writeHomeFile("morvdc.tarnix", "[morvdc]\nDebug=1\nDebugLogFile=" + log() + "\nConnectionBar.Enable=0\n");
    auto first = startClient();
    ASSERT_TRUE(waitForLog("MorvikApplication::onHandleShowMainFormEvent()"));
    const std::string pidLine = std::to_string(first->GetPid()) + "\n";
    remove(log().c_str());
    auto second = startClient();
    ASSERT_TRUE(waitForLog("MorvikApplication::onHandleShowMainFormEvent()"));
    EXPECT_TRUE(second->IsRunning());
    ASSERT_TRUE(terminate(*second));
    EXPECT_EQ(TestSupport::readFile(pidFile()), pidLine);
    ASSERT_TRUE(terminate(*first));
    EXPECT_FALSE(TestSupport::fileExists(pidFile()));
}

TEST_F(MorvikProgramTest, closing_the_login_window_leaves_the_client_running)
{
    TestSupport::XvfbServer x({"-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!x.running())
        GTEST_SKIP() << "Xvfb is not available";
    // Without the session bar, a Connect hides the edge strip; one without a
    // server brings an error window. Once that is closed, the login window
    // is the client's only window.
    writeHomeFile("morvdc.tarnix", "[morvdc]\nDebug=1\nDebugLogFile=" + log() +
                                       "\nConnectionBar.Enable=0\nAutodial=1\n");
    env.erase("QT_QPA_PLATFORM");
    env["DISPLAY"] = x.name();
    env["MORVIK_DRIVE"] = "watch-signals";
    auto client = startClient(driven());
    Display* display = XOpenDisplay(x.name().c_str());
    ASSERT_NE(display, nullptr);
    // Windows come and go while the test looks at them.
    const auto previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    for (const char* title : {"Ostrel Tarnix Client - Error", "Ostrel Tarnix Client"}) {
        Window window = 0;
        for (int i = 0; i < 1000 && !window; ++i, SleepMilliseconds(10))
            window = viewableWindowNamed(display, title);
        ASSERT_NE(window, 0u) << title << "\n" << TestSupport::readFile(log());
        sendDeleteWindow(display, window);
        for (int i = 0; i < 1000 && viewableWindowNamed(display, title); ++i)
            SleepMilliseconds(10);
        EXPECT_EQ(viewableWindowNamed(display, title), 0u) << title << " closed";
    }
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
    // The event loop still runs: it takes the hand-over signal.
    ASSERT_TRUE(waitForLog("MorvikDriver -- watching signals"));
    kill(client->GetPid(), SIGUSR1);
    EXPECT_TRUE(waitForLog("MorvikDriver -- signal observed"));
    EXPECT_FALSE(client->IsZombie()) << "the client ended";
    ASSERT_TRUE(terminate(*client));
}

// A user's session running in the real receiver when the client is told to
// end: the client's automation communicator is destroyed on the way out (Ice
// complains on standard error about one left to the program's statics).
TEST_F(MorvikProgramTest, terminated_with_a_session_running_destroys_its_communicator)
{
    TestSupport::XvfbServer x({"-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!x.running())
        GTEST_SKIP() << "Xvfb is not available";
    LaunchTest::ReceiverInstall install;
    install.UseRealReceiver(x.name());
    REQUIRE_PRIVATE_FOLDERS(install);
    LaunchTest::AssignedDesk desk("alice@corp", "alice-pw-1");
    writeHomeFile("morvdc.tarnix", "[morvdc]\nDebug=1\nDebugLogFile=" + log() +
                                       "\nAutodial=1\nDefaultInsecurePassword=alice-pw-1\nCertificateAuthorityFile=" +
                                       LaunchTest::AssignedDesk::CertificateAuthorityFile() + "\n");
    for (const char* name : {"PATH", "JACK_DEFAULT_SERVER", "JACK_NO_AUDIO_RESERVATION"})
        if (const char* value = getenv(name))
            env[name] = value;
    env["DISPLAY"] = x.name(); // the receiver's (the client itself stays offscreen)
    // Through a shell that keeps the client's process but sends its standard
    // error to a file.
    const std::string errors = dir.file("stderr");
    const std::string script = dir.write("run-morvik", "#!/bin/sh\nexec '" + morvik(false) + "' -s '" +
                                                           desk.ServiceUrl() + "' -u alice@corp 2>'" + errors + "'\n");
    chmod(script.c_str(), 0755);
    std::unique_ptr<CxProcess> client(CxProcessFactory::CreateProcess());
    client->SetPath(dir.path());
    client->SetName("run-morvik");
    for (const auto& [name, value] : env)
        client->AddEnvironment(name, value);
    client->Start();
    ASSERT_GT(client->GetPid(), 0);

    const bool connected = waitForLog("*** OnConnected called for session", 9000);
    EXPECT_TRUE(connected) << TestSupport::readFile(log()) << install.Runs();
    ASSERT_TRUE(terminate(*client)) << TestSupport::readFile(log());
    EXPECT_EQ(TestSupport::readFile(errors).find("communicator not destroyed"), std::string::npos)
        << TestSupport::readFile(errors);
}

// The build tree, seen read-only at a folder any user may enter
// (/var/tmp/morvik-build-XXXXXX) in this program's mount namespace while the
// object lives: the folders above the build may keep other users out. Only the
// folder is removed afterwards, never what it shows.
class BuildForAnyUser final
{
public:
    BuildForAnyUser()
    {
        char folder[] = "/var/tmp/morvik-build-XXXXXX";
        if (!mkdtemp(folder))
            return;
        m_path = folder;
        const std::string build = std::filesystem::path(TestSupport::binDir()).parent_path().string();
        m_mounted = chmod(folder, 0755) == 0 && mount(build.c_str(), folder, nullptr, MS_BIND | MS_REC, nullptr) == 0;
        if (m_mounted)
            mount(nullptr, folder, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
    }
    ~BuildForAnyUser()
    {
        if (m_mounted)
            umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty())
            rmdir(m_path.c_str());
    }
    BuildForAnyUser(const BuildForAnyUser&) = delete;
    BuildForAnyUser& operator=(const BuildForAnyUser&) = delete;

    // Empty unless the build shows there.
    std::string path() const { return m_mounted ? m_path : std::string(); }

private:
    std::string m_path;
    bool m_mounted = false;
};

// The client's runs with folders of their own work for a user who is not root
// as well. Where this program runs as root (as in CI), the user scripts/deps
// makes for that runs two cases here: a session in the real receiver (the
// layer over /opt in the test program's namespace, the client's /tmp and the
// receiver's /etc/opt come from namespaces made as that user, and the client
// trusts the receiver's endpoint file only as a file of that user's), and a
// second start handing over to the first (each client checks the other's pid
// file and program, which the kernel shows it only within one user namespace).
TEST(MorvikProgramAsAUser, client_runs_with_folders_of_its_own_as_a_user_who_is_not_root)
{
    const char* const user = "tralvic-tester";
    if (getuid() != 0)
        GTEST_SKIP() << "this program runs as a user who is not root: so does every case here";
    if (!getpwnam(user))
        GTEST_SKIP() << "no user " << user << " (scripts/deps makes it)";
    if (!ClientTest::PrivateFolders::NamespaceUnavailable().empty())
        GTEST_SKIP() << ClientTest::PrivateFolders::NamespaceUnavailable();
    const BuildForAnyUser build;
    ASSERT_FALSE(build.path().empty()) << "the build cannot be shown to " << user << ": " << strerror(errno);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    // From a working folder the user may enter, with /var/tmp for the test's folders.
    const auto run = TestSupport::runProgram(
        "/usr/bin/env",
        {"--chdir=/", "TMPDIR=/var/tmp", "runuser", "-u", user, "--", build.path() + "/tests/" + self,
         "--gtest_filter=MorvikProgramTest.terminated_with_a_session_running_destroys_its_communicator:"
         "MorvikProgramTest.second_start_hands_over_to_the_first_and_ends"},
        {}, "", 240000);
    // CTest takes a test whose output holds GoogleTest's skip mark for one
    // that skipped: the child's marks are shown in other letters.
    const std::regex skipMark("\\[  SKIPPED \\]");
    const bool skipped = std::regex_search(run.out, skipMark);
    const std::string shown = std::regex_replace(run.out + run.err, skipMark, "[  skipped ]");
    EXPECT_EQ(run.exitStatus, 0) << shown;
    EXPECT_NE(run.out.find("[  PASSED  ] 2 tests."), std::string::npos) << shown;
    EXPECT_FALSE(skipped) << shown;
}

// The client told to end (SIGTERM) while a command of its session bar waits
// for the allocation service, which holds the request: the client ends in
// order, with status 0, its pid file removed and its internal settings saved.
// The program is the client with a driver (MorvikDriver.cpp) that starts the
// command once the event loop runs.
struct EndCase
{
    const char* name;
    const char* command; // MORVIK_DRIVE
    const char* script;  // of the allocation service
    // Connects at its start (Autodial=1, the service's address and a user on
    // the command line).
    bool autodial = false;
    // Told to end once this line is in its log; null: once the service holds
    // a request.
    const char* toldToEndAfter = nullptr;
    // Ends by itself while the service holds a request: told nothing.
    bool endsItself = false;
    // The site has a legal banner, shown before anything else.
    bool banner = false;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndDuringCommand : public MorvikProgramTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(EndDuringCommand, ends_in_order_with_status_0)
{
    const EndCase& c = GetParam();
    const auto service = GatewayTest::StartService(c.script, GatewayTest::Transport::Https);
    // Should the client never end, the held request goes on after a while,
    // so that the test fails rather than hangs.
    GatewayTest::StuckWatch failSafe(*service);
    const std::string caFile = GatewayTest::Certificate().CertificatePem();
    writeHomeFile(
        "morvdc.tarnix",
        "[morvdc]\nDebug=1\nDebugLogFile=" + log() + "\nDefaultDomain=CORP\n" +
            (c.autodial ? "Autodial=1\nCertificateAuthorityFile=" + caFile + "\n" : std::string()));
    if (c.banner) {
        std::filesystem::create_directories(opt.file("ostreltarnix/site/en_US.UTF-8"));
        opt.write("ostreltarnix/site/en_US.UTF-8/disclaimer.gif", "GIF89a");
        env["LANG"] = "en_US.UTF-8";
    }
    env["MORVIK_DRIVE"] = c.command;
    env["MORVIK_DRIVE_SERVICE"] = service->Url();
    env["MORVIK_DRIVE_CA_FILE"] = caFile;
    const std::string self = driven();
    const std::vector<std::string> arguments =
        c.autodial ? std::vector<std::string>{"-s", service->Url(), "-u", "alice"}
                   : std::vector<std::string>{};
    TestSupport::ChildProcess client(self, arguments, env, dir.path());
    const auto ready = [&] {
        return c.toldToEndAfter
                   ? TestSupport::readFile(log()).find(c.toldToEndAfter) != std::string::npos
                   : service->HeldRequests() == 1;
    };
    if (!c.endsItself) {
        ASSERT_TRUE(client.waitFor(ready, 60000)) << "the client never got there\n"
                                                  << TestSupport::readFile(log()) << client.err();
        ASSERT_TRUE(TestSupport::fileExists(pidFile()));
        client.signal(SIGTERM);
    }
    EXPECT_EQ(client.waitExit(60000), 0) << "ended by signal " << client.endSignal() << "\n"
                                         << client.err();
    EXPECT_FALSE(TestSupport::fileExists(pidFile()));
    EXPECT_TRUE(TestSupport::fileExists(internalSettings()));
    EXPECT_EQ(TestSupport::readFile(log()).find("TerminateObserver::OnSignal() -- shutting down") !=
                  std::string::npos,
              !c.endsItself);
    EXPECT_FALSE(failSafe.end()) << "the client waited for the held request";
    EXPECT_EQ(client.err().find("MorvikDriver -- message box: Unable to vaidate"), std::string::npos)
        << "a refusal shown during the end";
}

INSTANTIATE_TEST_SUITE_P(
    SessionBar, EndDuringCommand,
    ::testing::Values(
        EndCase{"save_layout", "save", "on RequestMonitorLayoutIDs hold\n"},
        // The administrative credentials for another layout id are checked.
        EndCase{"save_layout_while_the_credentials_are_checked", "save-validate",
                "on RequestValidateCredentials hold\n"},
        EndCase{"log_off", "logoff", "on DoCommandLogoff hold\n"},
        EndCase{"restart", "restart", "on DoCommandReboot hold\n"},
        EndCase{"power_cycle", "powercycle", "on DoCommandPowercycle hold\n"},
        EndCase{"log_off_all", "logoff-all", "on DoCommandLogoff hold\n"},
        EndCase{"restart_all", "restart-all", "on DoCommandReboot hold\n"},
        EndCase{"power_cycle_all", "powercycle-all", "on DoCommandPowercycle hold\n"},
        // Its last session ends while its lookup waits: the
        // client resets itself for the next automatic connect.
        EndCase{"last_session_ends_with_autodial", "session-ends", "on RequestRedirectL3 hold\n",
                true, "ConnectionManager::TerminateConnection( )"},
        // The end comes from elsewhere while the layout call
        // runs: the last session ends with Autodial, a fatal
        // error is shown.
        EndCase{"save_layout_while_the_last_session_ends_with_autodial", "save-session-ends",
                "on RequestRedirectL3 hold\non RequestMonitorLayoutIDs hold\n", true, nullptr,
                true},
        EndCase{"save_layout_while_a_fatal_error_shows", "save-fatal",
                "on RequestMonitorLayoutIDs hold\n", false, nullptr, true},
        // Told to end while the bar asks whether USB goes to another session.
        EndCase{"usb_question", "usb-question", "", false,
                "MorvikDriver -- message box: USB devices will be remapped"},
        // Ends by itself with a report of the queue on its way to the bar:
        // the report arrives once the queue is gone.
        EndCase{"queue_report_just_before_the_end", "report-then-end", "", false, nullptr, true},
        // Told to end while the legal banner shows, before the
        // automatic connect.
        EndCase{"sigterm_while_the_banner_shows_before_autodial", "", "", true,
                "MorvikDisclaimerDisplayDialog::Show() -- Display Dialog", false, true}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// SIGTERM in the windows around the client's orderly end: before its event
// loop runs (right after its pid file's write: the client waits there for its
// internal settings file, a FIFO the test opens late), during the end (which
// waits to save its internal settings into a FIFO nobody reads, after the
// first SIGTERM began it, or the user from the client's windows: the login
// window's Cancel or a fatal error's box) and after the end (the program
// stalls on its way out). Before the loop, SIGTERM ends the client in order
// once the loop runs (status 0); from the end on it ends the client at once
// (by the signal). Either way the pid file is gone.
enum class TermWindow
{
    BeforeTheLoop,
    DuringTheEnd,
    AfterTheEnd
};

struct TermCase
{
    const char* name;
    TermWindow window;
    const char* drive = ""; // MORVIK_DRIVE: who begins the end during which SIGTERM comes
};

void PrintTo(const TermCase& c, std::ostream* os)
{
    *os << c.name;
}

class SigtermWindow : public MorvikProgramTest, public ::testing::WithParamInterface<TermCase>
{
};

TEST_P(SigtermWindow, ends_the_client_and_leaves_no_pid_file)
{
    const TermCase& c = GetParam();
    const TermWindow window = c.window;
    const bool endFromTheWindows = *c.drive != 0;
    const std::string pidFile = this->pidFile();
    const std::string settings = internalSettings();
    if (window == TermWindow::BeforeTheLoop) {
        ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
    }
    env["MORVIK_DRIVE"] = window == TermWindow::AfterTheEnd ? "stall-at-exit" : c.drive;
    TestSupport::ChildProcess client(driven(), {}, env, dir.path());
    const auto logHas = [&](const char* line) {
        return [this, line] { return TestSupport::readFile(log()).find(line) != std::string::npos; };
    };
    const auto errHas = [&](const char* line) {
        return [&client, line] { return client.err().find(line) != std::string::npos; };
    };
    if (window == TermWindow::BeforeTheLoop) {
        ASSERT_TRUE(client.waitFor([&] { return TestSupport::fileExists(pidFile); }, 60000)) << client.err();
        client.signal(SIGTERM);
        // The client reads an empty file; what it saves later goes to a file of its own.
        int writer = -1;
        client.waitFor([&] { return (writer = open(settings.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
                       60000);
        unlink(settings.c_str());
        if (writer >= 0)
            close(writer);
        EXPECT_EQ(client.waitExit(60000), 0) << "ended by signal " << client.endSignal() << "\n" << client.err();
        EXPECT_TRUE(logHas("TerminateObserver::OnSignal() -- shutting down")());
    } else {
        ASSERT_TRUE(client.waitFor(logHas("MorvikApplication::onHandleShowMainFormEvent()"), 60000))
            << client.err();
        if (window == TermWindow::DuringTheEnd) {
            unlink(settings.c_str());
            ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
        }
        if (!endFromTheWindows)
            client.signal(SIGTERM);
        std::function<bool()> endBegun = logHas("TerminateObserver::OnSignal() -- shutting down");
        if (window == TermWindow::AfterTheEnd)
            endBegun = errHas("MorvikDriver -- stalls at exit");
        else if (endFromTheWindows)
            endBegun = errHas("MorvikDriver -- the queue closes");
        ASSERT_TRUE(client.waitFor(endBegun, 60000)) << client.err();
        client.signal(SIGTERM);
        EXPECT_EQ(client.waitExit(60000), -1);
        EXPECT_EQ(client.endSignal(), SIGTERM) << "the client waited on: " << client.err();
    }
    EXPECT_FALSE(TestSupport::fileExists(pidFile));
}

INSTANTIATE_TEST_SUITE_P(
    Signal, SigtermWindow,
    ::testing::Values(TermCase{"before_the_event_loop", TermWindow::BeforeTheLoop},
                      TermCase{"during_the_end", TermWindow::DuringTheEnd},
                      TermCase{"during_an_end_begun_by_the_login_windows_cancel", TermWindow::DuringTheEnd, "cancel"},
                      TermCase{"during_an_end_begun_by_a_fatal_errors_box", TermWindow::DuringTheEnd, "fatal"},
                      TermCase{"after_the_end", TermWindow::AfterTheEnd}),
    [](const ::testing::TestParamInfo<TermCase>& info) { return std::string(info.param.name); });

// Whether the process runs (a zombie does not).
bool processRuns(int pid)
{
    const std::string status = TestSupport::readFile("/proc/" + std::to_string(pid) + "/status");
    return !status.empty() && status.find("State:\tZ") == std::string::npos;
}

// The client told to end (SIGTERM) while a connection thread is busy in a
// launch: rdesktop running, the receiver's start-up waiting for its endpoint
// file with a second session waiting for its turn, a receiver session under
// supervision, one whose credential request waits for the user's answer, or a
// receiver that answers a call no more (the first call the
// client makes to it, the connect request, or one in between). The end stops
// every session and waits for its thread before it deletes what the sessions
// use: the client ends with status 0 and its pid file gone, each connection
// thread has finished its session, the programs it started have ended, and
// the receiver was left (its session destroyed where it answers) so that no
// receiver is recorded as left over.
struct BusyCase
{
    const char* name;
    const char* assignments; // of the allocation service's script
    bool receiver;           // the desks run in the (fake) receiver, else in rdesktop
    bool announces = false;  // the fake receiver announces the recording one
    const char* holds = nullptr; // the operation the recording receiver answers no more
    const char* toldToEndAfter = nullptr; // a line of the debug log
    bool asksCredentials = false; // once connecting, the receiver asks for the user's credentials
};

void PrintTo(const BusyCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndWithSessionBusy : public MorvikProgramTest, public ::testing::WithParamInterface<BusyCase>
{
};

TEST_P(EndWithSessionBusy, stops_the_session_and_its_thread_before_it_ends)
{
    const BusyCase& c = GetParam();
    const auto service = GatewayTest::StartService(std::string("user alice@corp\n") + c.assignments,
                                                   GatewayTest::Transport::Https);
    writeHomeFile("morvdc.tarnix",
                  "[morvdc]\nDebug=1\nDebugLogFile=" + log() +
                      "\nDefaultDomain=CORP\nAutodial=1\nCertificateAuthorityFile=" +
                      GatewayTest::Certificate().CertificatePem() + "\n");
    // rdesktop: a stand-in that records its process id and stays, in the
    // first folder the client searches.
    ClientTest::RdesktopFolders rdesktopFolders;
    REQUIRE_PRIVATE_FOLDERS(rdesktopFolders);
    TempDir rdesktopDir;
    const std::string rdesktopPid = rdesktopDir.file("pid");
    rdesktopFolders.Install("/usr/local/bin",
                            "#!/bin/sh\n"
                            "if [ \"$1\" = \"-?\" ]; then echo 'Version 1.9.0. Copyright' >&2; exit 64; fi\n"
                            "echo $$ > '" + rdesktopPid + ".new'; mv '" + rdesktopPid + ".new' '" + rdesktopPid +
                                "'\nexec sleep 600\n");
    // The receiver: an installation whose program stays, announcing the
    // recording receiver or nothing; the client sees it in the test
    // program's /opt, or none in an /opt of its own.
    LaunchTest::ReceiverInstall install;
    REQUIRE_PRIVATE_FOLDERS(install);
    LaunchTest::RecordingReceiver receiver;
    if (c.announces)
        install.Announce(receiver.EndpointLine());
    if (c.holds)
        receiver.HoldCalls(c.holds);

    TestSupport::ChildProcess client(morvik(!c.receiver), {"-s", service->Url(), "-u", "alice@corp"}, env,
                                     dir.path());
    const auto startedPid = [&] {
        const std::string settings = TestSupport::readFile(internalSettings());
        const std::string key = "Application.ProcessId.Lumo=";
        const size_t at = settings.find(key);
        const std::string pid =
            c.receiver ? (at == std::string::npos ? "" : settings.substr(at + key.size()))
                       : TestSupport::readFile(rdesktopPid);
        return pid.empty() ? 0 : std::stoi(pid);
    };
    const auto busy = [&] {
        if (startedPid() <= 0)
            return false;
        if (c.toldToEndAfter)
            return TestSupport::readFile(log()).find(c.toldToEndAfter) != std::string::npos;
        if (c.holds)
            return !receiver.Calls(std::string("Held ") + c.holds).empty();
        return !receiver.Calls("Connect ").empty();
    };
    // The receiver asks for the credentials, as it does when the sender wants
    // them; the client's answer waits for the user (the dialog is up once the
    // client has logged its request for the password).
    std::future<void> prompt;
    if (c.asksCredentials) {
        ASSERT_TRUE(client.waitFor([&] { return !receiver.Calls("Connect ").empty(); }, 60000))
            << "no connect request\n" << TestSupport::readFile(log()) << client.err();
        const ZyrTralvic::IIceSessionEventsPrx events = receiver.SessionEvents();
        ASSERT_TRUE(events);
        prompt = std::async(std::launch::async, [events] {
            bool ok = false;
            std::string user, password;
            try {
                events->OnPromptUsernamePassword(ok, user, password);
            } catch (const Ice::Exception&) {
                // The client went before it answered.
            }
        });
    }
    ASSERT_TRUE(client.waitFor(busy, 60000)) << "the session never got busy\n"
                                             << TestSupport::readFile(log()) << client.err();
    const int started = startedPid();
    client.signal(SIGTERM);
    const int status = client.waitExit(60000);
    const std::string debugLog = TestSupport::readFile(log());
    EXPECT_EQ(status, 0) << "ended by signal " << client.endSignal() << "\n"
                         << client.err() << debugLog;
    EXPECT_FALSE(TestSupport::fileExists(pidFile()));
    EXPECT_FALSE(processRuns(started)) << "the program the session started runs on";
    const std::string settings = TestSupport::readFile(internalSettings());
    EXPECT_FALSE(settings.empty());
    EXPECT_EQ(settings.find("ProcessId"), std::string::npos) << settings;
    // Every connection thread finished its session before the program ended.
    size_t ended = 0;
    for (size_t at = debugLog.find("Connection Ended ["); at != std::string::npos;
         at = debugLog.find("Connection Ended [", at + 1))
        ++ended;
    EXPECT_EQ(ended, static_cast<size_t>(
                         std::count(c.assignments, c.assignments + strlen(c.assignments), '\n')))
        << debugLog;
    if (c.announces && !c.holds) {
        EXPECT_EQ(receiver.Calls("Session.Destroy").size(), 1u)
            << "the receiver's session was not left";
    }
    if (processRuns(started))
        kill(started, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(
    Launch, EndWithSessionBusy,
    ::testing::Values(
        BusyCase{"rdesktop_runs",
                 "assignment alice@corp name=desk1 hostname=desk1 address=127.0.0.1 "
                 "protocols=MsRdp:3389\n",
                 false, false, nullptr, "rdesktop started with process ID"},
        // The first desk's receiver never announces itself (its start-up
        // waits for that), and the second desk waits for its turn.
        BusyCase{"receiver_start_up_and_a_turn_wait",
                 "assignment alice@corp name=desk1 hostname=desk1 address=127.0.0.1 "
                 "protocols=OstrelLumo:42966\n"
                 "assignment alice@corp name=desk2 hostname=desk2 address=127.0.0.2 "
                 "protocols=OstrelLumo:42966\n",
                 true, false, nullptr,
                 "ReceiverSessionOrder::WaitForTurn( ) -- session 1 waits for an earlier one"},
        BusyCase{"receiver_session_supervised",
                 "assignment alice@corp name=desk1 hostname=desk1 address=127.0.0.1 "
                 "protocols=OstrelLumo:42966\n",
                 true, true},
        // The receiver answers a call no more: the end's limit passes, and
        // the automation calls are ended. Its first call is the checked
        // cast's type question.
        BusyCase{"receiver_that_never_answers_its_first_call",
                 "assignment alice@corp name=desk1 hostname=desk1 address=127.0.0.1 "
                 "protocols=OstrelLumo:42966\n",
                 true, true, "ice_isA"},
        BusyCase{"receiver_that_never_answers_a_later_call",
                 "assignment alice@corp name=desk1 hostname=desk1 address=127.0.0.1 "
                 "protocols=OstrelLumo:42966\n",
                 true, true, "SetProperty"},
        BusyCase{"receiver_that_never_answers",
                 "assignment alice@corp name=desk1 hostname=desk1 address=127.0.0.1 "
                 "protocols=OstrelLumo:42966\n",
                 true, true, "Connect"},
        // The end wakes the request that waits for the user's answer, so
        // that the dispatch thread that carries it lets the end go on.
        BusyCase{"receiver_waits_for_the_users_credentials",
                 "assignment alice@corp name=desk1 hostname=desk1 address=127.0.0.1 "
                 "protocols=OstrelLumo:42966\n",
                 true, true, nullptr, "MorvikApplication::GetPasswordFromUser()", true}),
    [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

} // namespace
