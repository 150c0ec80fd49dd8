// The receiver's option scan, endpoint file, automation hooks and orderly shutdown,
// in process.

#include "AutomationControls.h"
#include "CommandLine.h"
#include "EndpointFile.h"
#include "Globals.h"
#include "IceAutomationControls.h"
#include "IceProperties.h"
#include "IceTralvicApp.h"
#include "IdleApplication.h"
#include "LogCapture.h"
#include "OwnEtcOpt.h"
#include "ReceiverApplication.h"
#include "ShutdownEvents.h"
#include "TempDir.h"
#include "WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace TestSupport;
using Receiver::Globals;

namespace {

// Puts the start-up state back to its first values.
void resetGlobals()
{
    Globals::directoryLocations.clear();
    Globals::propertiesConfigFile = "default-config";
    Globals::endpointFilename.clear();
    Globals::isGuiEnabled = true;
    Globals::isShowGuiDialogs = true;
    Globals::isShowSplash = true;
    Globals::isEmbeddedReceiver = false;
    Globals::isTraderReceiver = false;
    Globals::isEnterpriseReceiver = false;
    Globals::isEnterpriseSettings = false;
    Globals::isWriteEndpointToFile = false;
}

// Runs the option scan on args, which end no process.
void scan(std::vector<std::string> args)
{
    resetGlobals();
    args.insert(args.begin(), "tralvic");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    int argc = static_cast<int>(argv.size());
    Receiver::processCommandlineOptions(argc, argv.data());
}

// ---- Option scan ----

struct ScanCase
{
    const char* name;
    std::vector<std::string> args;
    bool trader;
    bool enterprise;
    bool enterpriseSettings;
    bool splash;
    QStringList locations;
    std::string config;
};

class OptionScan : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(OptionScan, sets_the_run_mode_and_files)
{
    const ScanCase& c = GetParam();
    scan(c.args);
    EXPECT_EQ(Globals::isTraderReceiver, c.trader);
    EXPECT_EQ(Globals::isEnterpriseReceiver, c.enterprise);
    EXPECT_EQ(Globals::isEnterpriseSettings, c.enterpriseSettings);
    EXPECT_EQ(Globals::isShowSplash.load(), c.splash);
    EXPECT_EQ(Globals::directoryLocations, c.locations);
    EXPECT_EQ(Globals::propertiesConfigFile, c.config);
    EXPECT_FALSE(Globals::isEmbeddedReceiver);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionScan,
    ::testing::Values(
        ScanCase{"plain", {}, false, false, false, true, {}, "default-config"},
        ScanCase{"directory_last", {"-directory"}, true, false, false, true, {}, "default-config"},
        ScanCase{"directory_then_nosplash", {"-directory", "-nosplash"}, true, false, false, false, {}, "default-config"},
        ScanCase{"directory_files", {"-directory", "a", "b", "-config", "c"}, true, false, false, true, {"a", "b"}, "c"},
        ScanCase{"esdir_wins_over_later_directory", {"-esdir", "s1", "s2", "-directory", "d"}, false, true, false, true, {"s1", "s2"}, "default-config"},
        ScanCase{"directory_wins_over_later_esdir", {"-directory", "d", "-esdir", "s"}, true, false, false, true, {"d"}, "default-config"},
        ScanCase{"esdirsettings_alone_has_no_effect", {"-esdirsettings"}, false, false, false, true, {}, "default-config"},
        ScanCase{"esdirsettings_with_esdir", {"-esdirsettings", "-esdir", "s"}, false, true, true, true, {"s"}, "default-config"},
        ScanCase{"config_last_is_empty", {"-config"}, false, false, false, true, {}, ""},
        ScanCase{"settings_and_ice_options_are_skipped", {"Tralvic.Log.Level=DEBUG", "--Ice.Trace.Network=1", "-Directory"}, false, false, false, true, {}, "default-config"}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(OptionScanEmbedded, any_argument_containing_the_option_selects_embedded_mode)
{
    for (const char* option : {"-enableIceAutomation", "--enableIceAutomation", "x-enableIceAutomationy"}) {
        scan({option, "endpoint-file"});
        EXPECT_TRUE(Globals::isEmbeddedReceiver);
        EXPECT_FALSE(Globals::isGuiEnabled);
        EXPECT_FALSE(Globals::isShowGuiDialogs);
        EXPECT_TRUE(Globals::isWriteEndpointToFile);
        EXPECT_EQ(Globals::endpointFilename, "endpoint-file");
        EXPECT_NE(dynamic_cast<Receiver::IceAutomationControls*>(Receiver::AutomationControls::getInstance()), nullptr);
        Receiver::AutomationControls::setInstance(new Receiver::NullAutomationControls);
    }
}

// ---- Endpoint file ----

TEST(EndpointFile, holds_exactly_the_quoted_proxy_for_its_owner_only)
{
    TempDir dir;
    const mode_t old = umask(0);
    Receiver::writeEndpointFile(dir.file("endpoint"), "id -t -e 1.0:ssl -h 127.0.0.1 -p 4000");
    umask(old);
    EXPECT_EQ(readFile(dir.file("endpoint")), "TralvicAutomation.Proxy=\"id -t -e 1.0:ssl -h 127.0.0.1 -p 4000\"");
    struct stat info = {};
    ASSERT_EQ(stat(dir.file("endpoint").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(EndpointFile, never_replaces_or_follows_what_is_already_there)
{
    TempDir dir;
    LogCapture log;
    const std::string existing = dir.write("endpoint", "keep");
    EXPECT_THROW(Receiver::writeEndpointFile(existing, "p"), Receiver::FileAlreadyExistsException);
    EXPECT_EQ(readFile(existing), "keep");
    EXPECT_TRUE(log.contains("ERROR - ReceiverApplication::writeEndpoint File already exists!"));

    // A link planted at the name, even a dangling one, is refused and its target not made.
    ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
    EXPECT_THROW(Receiver::writeEndpointFile(dir.file("link"), "p"), Receiver::FileAlreadyExistsException);
    EXPECT_FALSE(fileExists(dir.file("target")));

    EXPECT_THROW(Receiver::writeEndpointFile(dir.file("missing/endpoint"), "p"),
                 Receiver::UnableToOpenFileException);
    EXPECT_TRUE(log.contains("ERROR - ReceiverApplication::writeEndpoint Unable to open file!"));
}

// ---- Automation hooks ----

// What was done, in order, from any thread.
class Calls
{
public:
    void add(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_calls.push_back(call);
    }
    std::vector<std::string> all() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_calls;
    }
    bool has(const std::string& call) const
    {
        const std::vector<std::string> calls = all();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// A hook that records what is done to it.
struct RecordingHook final : Receiver::AutomationControls
{
    explicit RecordingHook(Calls& calls) : calls(calls) {}
    ~RecordingHook() override { calls.add("destroyed"); }
    void start() override { calls.add("start"); }
    void wait() override { calls.add("wait"); }
    void enableReceiverApp(Receiver::IReceiverApplication*) override { calls.add("enable"); }
    void disableReceiverApp() override { calls.add("disable"); }
    std::string getEndpoint() const override { return "endpoint"; }
    void cancelWait() override { calls.add("cancelWait"); }
    Calls& calls;
};

// Records each shutdown step as the application receives it.
class StepWatcher final : public QObject
{
public:
    explicit StepWatcher(Calls& calls) : m_calls(calls) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        const int type = event->type();
        if (type == DisconnectAllEvent::getEventID())
            m_calls.add("DisconnectAll");
        else if (type == StopIceEvent::getEventID())
            m_calls.add("StopIce");
        else if (type == StopHandlersEvent::getEventID())
            m_calls.add("StopHandlers");
        else if (type == StopQtEvent::getEventID())
            m_calls.add("StopQt");
        return false;
    }

private:
    Calls& m_calls;
};

TEST(AutomationHook, null_hook_does_nothing_and_the_installed_hook_is_owned)
{
    Receiver::AutomationControls::setInstance(new Receiver::NullAutomationControls);
    Receiver::AutomationControls* hook = Receiver::AutomationControls::getInstance();
    hook->enableReceiverApp(nullptr);
    hook->wait(); // returns at once
    EXPECT_EQ(hook->getEndpoint(), "");
    hook->start();
    EXPECT_TRUE(Receiver::AutomationControls::m_isAppConnected);

    Calls calls;
    Receiver::AutomationControls::setInstance(new RecordingHook(calls));
    EXPECT_FALSE(Receiver::AutomationControls::m_isAppConnected);
    Receiver::AutomationControls::interruptWait();
    Receiver::AutomationControls::destroy();
    EXPECT_EQ(Receiver::AutomationControls::getInstance(), nullptr);
    EXPECT_EQ(calls.all(), (std::vector<std::string>{"cancelWait", "destroyed"}));
    Receiver::AutomationControls::setInstance(new Receiver::NullAutomationControls);
}

// Whether the thread tid of this process waits in the kernel for a futex whose
// word lies in the size bytes at object (a condition or mutex member of it).
bool waitsForAFutexIn(pid_t tid, const void* object, std::size_t size)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long call = -1;
    std::string word;
    if (!(file >> call >> word) || call != SYS_futex)
        return false;
    const std::uintptr_t address = std::stoull(word, nullptr, 16);
    const auto begin = reinterpret_cast<std::uintptr_t>(object);
    return address >= begin && address < begin + size;
}

TEST(IceAutomationHook, keeps_an_early_start_and_announces_a_loopback_ssl_endpoint)
{
    static ZyrTralvic::IceTralvicAppFactory factory; // installed factories are never deleted
    ZyrTralvic::IceAppFactory::setInstance(&factory);
    TestSupport::IdleApplication application;
    {
        Receiver::IceAutomationControls hook;
        hook.enableReceiverApp(&application);
        EXPECT_TRUE(std::regex_match(hook.getEndpoint(),
                                     std::regex("[-0-9A-Fa-f]+ -t -e 1\\.0:ssl -h 127\\.0\\.0\\.1 -p \\d+ -t \\d+")))
            << hook.getEndpoint();
        hook.start(); // before the wait: kept
        hook.wait();
        EXPECT_TRUE(Receiver::AutomationControls::m_isAppConnected);
    }
    {
        // Cancelled while the waiter is seen asleep on the hook: the wait ends.
        Receiver::IceAutomationControls hook;
        std::atomic<pid_t> waiter{0};
        std::atomic<bool> returned{false};
        std::thread waiting([&] {
            waiter = static_cast<pid_t>(::syscall(SYS_gettid));
            hook.wait();
            returned = true;
        });
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] { return waiter != 0 && waitsForAFutexIn(waiter, &hook, sizeof hook); }, std::chrono::seconds(60)))
            << "the waiter never slept on the hook";
        EXPECT_FALSE(returned);
        hook.cancelWait();
        waiting.join();
        EXPECT_TRUE(returned);
    }
    Receiver::AutomationControls::m_isAppConnected = false;
}

// The Ice configuration file that cannot be read ends the start at once; an
// automation hook the option scan made goes first (its communicator would
// outlive exit()'s global destruction, and Ice would say so after the one
// line). The file is read in a child with a /etc/opt of the test's own.
TEST(AutomationHookDeathTest, goes_before_an_unreadable_ice_configuration_ends_the_start)
{
    const std::string reason = TestSupport::OwnEtcOpt::unavailable();
    if (!reason.empty())
        GTEST_SKIP() << "the Ice configuration file has a fixed path: " << reason;
    TempDir etcOpt;
    const std::string config = TestSupport::OwnEtcOpt::writeInstalled(
        etcOpt.path(), "vadidurarizu/tralvic/config", "Ice.MessageSizeMax=64\n");
    chmod(config.c_str(), 0);
    static ZyrTralvic::IceTralvicAppFactory factory; // installed factories are never deleted
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must not make a folder of its own
    EXPECT_EXIT(
        {
            // Root reads every file: the child gives up root first.
            if (!TestSupport::OwnEtcOpt::enterHere(etcOpt.path()) ||
                (geteuid() == 0 && setuid(65534) != 0))
                std::exit(2);
            ZyrTralvic::IceAppFactory::setInstance(&factory);
            Receiver::AutomationControls::setInstance(new Receiver::IceAutomationControls);
            Receiver::initIceProperties();
        },
        // The line ends what it says (Ice warns of two old property names before it).
        ::testing::ExitedWithCode(1), "main: Unhandled Exception\\.\n$");
}

// ---- Orderly shutdown ----

TEST(OrderlyShutdown, runs_the_four_steps_in_order_once_and_removes_the_hook_before_the_last)
{
    LogCapture log;
    Calls calls;
    Receiver::AutomationControls::setInstance(new RecordingHook(calls));
    {
        Receiver::ReceiverApplication application;
        StepWatcher watcher(calls);
        application.installEventFilter(&watcher);
        application.stop();
        application.stop();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!calls.has("StopQt") && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Each step is posted only once the one before was carried out.
    EXPECT_EQ(calls.all(), (std::vector<std::string>{"DisconnectAll", "StopIce", "StopHandlers", "disable",
                                                     "destroyed", "StopQt"}));
    std::size_t repeats = 0;
    for (const std::string& line : log.lines())
        repeats += line.find("DEBUG - ReceiverApplication::stop: shutdown already in progress") != std::string::npos;
    EXPECT_EQ(repeats, 1u);
    EXPECT_EQ(Receiver::AutomationControls::getInstance(), nullptr);
    Receiver::AutomationControls::setInstance(new Receiver::NullAutomationControls);
}

// Records, on the thread that disables it, when that thread ends.
struct ThreadEndHook final : Receiver::AutomationControls
{
    struct EndOfThread
    {
        Calls* calls = nullptr;
        ~EndOfThread()
        {
            if (calls)
                calls->add("shutdown thread ended");
        }
    };

    explicit ThreadEndHook(Calls& calls) : calls(calls) {}
    ~ThreadEndHook() override { calls.add("destroyed"); }
    void start() override {}
    void wait() override {}
    void enableReceiverApp(Receiver::IReceiverApplication*) override {}
    void disableReceiverApp() override
    {
        static thread_local EndOfThread endOfThread;
        endOfThread.calls = &calls;
        calls.add("disable");
    }
    std::string getEndpoint() const override { return std::string(); }
    Calls& calls;
};

TEST(OrderlyShutdown, application_ends_with_its_shutdown_thread_when_the_loop_is_gone)
{
    // The event loop ends (an interrupt, Stop) after the first three steps: the
    // last step is never carried out. The application, destroyed after the
    // loop, must not leave the shutdown thread waiting on its monitor: the
    // monitor's condition cannot be destroyed under a waiter (the destructor
    // would wait for good), nor its memory freed. The thread has ended by the
    // time the destructor returns.
    Calls calls;
    Receiver::AutomationControls::setInstance(new ThreadEndHook(calls));
    auto* application = new Receiver::ReceiverApplication;
    application->stop();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!calls.has("disable") && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(calls.has("disable"));
    while (!calls.has("destroyed") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(calls.has("destroyed"));

    // Destroyed on a thread of its own, so that a destructor that never returns
    // fails the test instead of hanging it.
    std::promise<void> destroyed;
    std::future<void> done = destroyed.get_future();
    std::thread destroyer([application, &destroyed] {
        delete application;
        destroyed.set_value();
    });
    if (done.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        destroyer.detach();
        FAIL() << "the application's destructor did not return";
    }
    destroyer.join();
    EXPECT_TRUE(calls.has("shutdown thread ended"));
    Receiver::AutomationControls::setInstance(new Receiver::NullAutomationControls);
}

} // namespace
