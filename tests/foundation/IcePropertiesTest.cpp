#include "IceProperties.h"
#include "OwnEtcOpt.h"
#include "SettingsTestSupport.h"
#include "Singleton.h"
#include "TempDir.h"
#include "UserProperties.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using Receiver::UserProperties;
using TestSupport::TempDir;

namespace {

// The endpoints, the eight thread-pool values and the three trace values: the
// same whether a router is enabled or not.
const std::map<std::string, std::string> sameWithAndWithoutRouter = {
    {"Receiver.Endpoints", "ssl -p 0"},
    {"Ice.ThreadPool.Client.Size", "4"},
    {"Ice.ThreadPool.Client.SizeMax", "4"},
    {"Ice.ThreadPool.Client.SizeWarn", "0"},
    {"Ice.ThreadPool.Client.Serialize", "1"},
    {"Ice.ThreadPool.Server.Size", "4"},
    {"Ice.ThreadPool.Server.SizeMax", "4"},
    {"Ice.ThreadPool.Server.SizeWarn", "0"},
    {"Ice.ThreadPool.Server.Serialize", "1"},
    {"Ice.Trace.Network", "0"},
    {"Ice.Trace.Protocol", "0"},
    {"IceSSL.Trace.Security", "0"},
};

const std::map<std::string, std::string> alwaysSet = [] {
    std::map<std::string, std::string> set = {
        {"Ice.MessageSizeMax", "2048"},
        {"Ice.Override.ConnectTimeout", "5000"},
        {"Ice.Plugin.IceSSL", "IceSSL:createIceSSL"},
        {"IceSSL.VerifyPeer", "0"},
        {"IceSSL.Ciphers", "ADH:@SECLEVEL=0"},
        {"IceSSL.Protocols", "tls1_2"},
        {"Ice.Default.Host", "127.0.0.1"},
        {"Ice.Default.EncodingVersion", "1.0"},
        {"Ice.Warn.Connections", "0"},
    };
    set.insert(sameWithAndWithoutRouter.begin(), sameWithAndWithoutRouter.end());
    return set;
}();

std::map<std::string, std::string> all(const Ice::PropertiesPtr& properties)
{
    const Ice::PropertyDict dict = properties->getPropertiesForPrefix("");
    return std::map<std::string, std::string>(dict.begin(), dict.end());
}

// Collects what the Ice run time warns about.
class RecordingLogger : public Ice::Logger
{
public:
    void print(const std::string&) override {}
    void trace(const std::string&, const std::string&) override {}
    void warning(const std::string& message) override { warnings.push_back(message); }
    void error(const std::string& message) override { warnings.push_back(message); }
    std::string getPrefix() override { return ""; }
    Ice::LoggerPtr cloneWithPrefix(const std::string&) override { return this; }

    std::vector<std::string> warnings;
};

// The start-up form on the process-wide settings table, fresh for each test.
// The set comes from the installed Ice configuration file too: a machine that
// holds one cannot run these cases (the file's own cases run in a /etc/opt of
// their own, below).
class IcePropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::filesystem::exists("/etc/opt/vadidurarizu/tralvic/config"))
            GTEST_SKIP() << "this machine has an installed Ice configuration file";
        ZyrUtilities::Singleton<UserProperties>::destroy();
        table = ZyrUtilities::Singleton<UserProperties>::Instance();
    }
    void TearDown() override { ZyrUtilities::Singleton<UserProperties>::destroy(); }

    UserProperties* table = nullptr;
};

} // namespace

TEST_F(IcePropertiesTest, without_router_connections_are_not_retried_nor_managed)
{
    auto expected = alwaysSet;
    expected["Ice.RetryIntervals"] = "-1";
    expected["Ice.ACM.Client"] = "0";
    expected["Ice.ACM.Server"] = "0";
    EXPECT_EQ(all(Receiver::initIceProperties()), expected);
}

TEST_F(IcePropertiesTest, with_router_the_router_proxy_and_connection_management_are_set)
{
    const std::string router = "Glacier2/router:ssl -h 10.0.0.1 -p 4064";
    table->setProperty("Tralvic.Network.Router.IsEnabled", "1");
    table->setProperty("Tralvic.Network.Router.Name", router);
    auto expected = alwaysSet;
    expected["Ice.Default.Router"] = router;
    expected["Ice.RetryIntervals"] = "0";
    expected["Ice.MonitorConnections"] = "60";
    expected["Ice.ACM.Client"] = "60";
    expected["Ice.ACM.Server"] = "60";
    EXPECT_EQ(all(Receiver::initIceProperties()), expected);
}

TEST_F(IcePropertiesTest, router_name_is_ignored_while_the_router_is_off)
{
    table->setProperty("Tralvic.Network.Router.Name", "Glacier2/router:tcp -p 1");
    const auto properties = Receiver::initIceProperties();
    EXPECT_EQ(properties->getProperty("Ice.Default.Router"), "");
}

TEST_F(IcePropertiesTest, endpoints_thread_pools_and_traces_are_the_same_with_and_without_router)
{
    for (const char* router : {"0", "1"}) {
        table->setProperty("Tralvic.Network.Router.IsEnabled", router);
        table->setProperty("Tralvic.Network.Router.Name", "Glacier2/router:ssl -h 10.0.0.1 -p 4064");
        const auto properties = Receiver::initIceProperties();
        for (const auto& expected : sameWithAndWithoutRouter)
            EXPECT_EQ(properties->getProperty(expected.first), expected.second)
                << expected.first << " with the router " << (router[0] == '1' ? "enabled" : "off");
    }
}

TEST_F(IcePropertiesTest, command_line_ice_options_override_the_set)
{
    std::vector<std::string> texts{"prog", "--Ice.Default.Host=10.1.2.3", "-x"};
    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back(t.data());
    int argc = static_cast<int>(argv.size());
    const auto properties =
        Ice::createProperties(argc, argv.data(), Receiver::initIceProperties());
    EXPECT_EQ(properties->getProperty("Ice.Default.Host"), "10.1.2.3");
    EXPECT_EQ(properties->getProperty("Ice.MessageSizeMax"), "2048");
    EXPECT_EQ(argc, 2);
}

namespace {

// Keeps the connection of the last call it answered.
class ConnectionKeeper final : public Ice::Object
{
public:
    void ice_ping(const Ice::Current& current) const override { last = current.con; }
    mutable Ice::ConnectionPtr last;
};

// The process logger in place while the object lives.
class ProcessLoggerSwap
{
public:
    explicit ProcessLoggerSwap(const Ice::LoggerPtr& logger) : m_kept(Ice::getProcessLogger())
    {
        Ice::setProcessLogger(logger);
    }
    ~ProcessLoggerSwap() { Ice::setProcessLogger(m_kept); }

private:
    Ice::LoggerPtr m_kept;
};

} // namespace

// Ice 3.7 takes the two connection-management names as the idle time-outs of
// outgoing and incoming connections; of the whole set it warns only that these
// names are old and, with a router, that it does not know the monitor's.
TEST_F(IcePropertiesTest, ice_reads_the_connection_management_values_and_warns_only_of_their_names)
{
    struct Case {
        bool router;
        int acmSeconds;
        std::vector<std::string> warnings;
    };
    const std::vector<std::string> oldNames = {"deprecated property: Ice.ACM.Client",
                                               "deprecated property: Ice.ACM.Server"};
    const Case cases[] = {
        {false, 0, oldNames},
        {true, 60, {"unknown property: `Ice.MonitorConnections'", oldNames[0], oldNames[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.router ? "with the router" : "without the router");
        table->setProperty("Tralvic.Network.Router.IsEnabled", c.router ? "1" : "0");
        table->setProperty("Tralvic.Network.Router.Name", "Glacier2/router:tcp -h 127.0.0.1 -p 1");
        IceUtil::Handle<RecordingLogger> process = new RecordingLogger();
        Ice::InitializationData data;
        {
            ProcessLoggerSwap swap(process);
            data.properties = Receiver::initIceProperties();
        }
        EXPECT_EQ(process->warnings, c.warnings);

        data.properties->setProperty("Ice.Warn.UnknownProperties", "1");
        IceUtil::Handle<RecordingLogger> logger = new RecordingLogger();
        data.logger = logger;
        Ice::CommunicatorPtr communicator = Ice::initialize(data);
        Ice::ObjectAdapterPtr adapter =
            communicator->createObjectAdapterWithEndpoints("Loop", "tcp -h 127.0.0.1 -p 0");
        IceUtil::Handle<ConnectionKeeper> keeper = new ConnectionKeeper;
        const Ice::ObjectPrx proxy =
            adapter->add(keeper, Ice::stringToIdentity("keeper"))->ice_router(nullptr)->ice_collocationOptimized(false);
        adapter->activate();
        proxy->ice_ping();
        EXPECT_EQ(proxy->ice_getConnection()->getACM().timeout, c.acmSeconds) << "outgoing";
        EXPECT_EQ(keeper->last->getACM().timeout, c.acmSeconds) << "incoming";
        keeper->last = nullptr;
        communicator->destroy();
        EXPECT_EQ(logger->warnings, std::vector<std::string>());
    }
}

namespace {

// Writes text as the Ice configuration file of a /etc/opt of the test's own
// (etcOpt); returns its path there.
std::string writeIceConfigFile(const TempDir& etcOpt, const std::string& text)
{
    return TestSupport::OwnEtcOpt::writeInstalled(etcOpt.path(), "vadidurarizu/tralvic/config", text);
}

// In a death test's child (one thread): a private mount namespace in which
// etcOpt stands for /etc/opt. False when none can be had.
bool enterOwnEtcOpt(const TempDir& etcOpt)
{
    return TestSupport::OwnEtcOpt::enterHere(etcOpt.path());
}

} // namespace

// The start-up form reads the installed file into the process's table; a file
// named in the environment is not read. The file is read in a child with a
// /etc/opt of the test's own.
TEST(IceConfigFileDeathTest, start_up_form_reads_the_installed_file_whatever_the_environment_says)
{
    const std::string reason = TestSupport::OwnEtcOpt::unavailable();
    if (!reason.empty())
        GTEST_SKIP() << "the Ice configuration file has a fixed path: " << reason;
    TempDir etcOpt;
    writeIceConfigFile(etcOpt, "Ice.MessageSizeMax=64\n");
    TempDir elsewhere;
    const std::string decoy = elsewhere.write("config", "Ice.MessageSizeMax=32\n");
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must not make a folder of its own
    EXPECT_EXIT(
        {
            setenv("TRALVIC_ICE_CONFIG_FILE", decoy.c_str(), 1);
            if (!enterOwnEtcOpt(etcOpt))
                std::exit(2);
            const std::string size = Receiver::initIceProperties()->getProperty("Ice.MessageSizeMax");
            std::fprintf(stderr, "Ice.MessageSizeMax=%s\n", size.c_str());
            std::exit(size == "64" ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "Ice.MessageSizeMax=64");
}

TEST(IceConfigFileDeathTest, configuration_file_replaces_only_what_it_names)
{
    const std::string reason = TestSupport::OwnEtcOpt::unavailable();
    if (!reason.empty())
        GTEST_SKIP() << "the Ice configuration file has a fixed path: " << reason;
    TempDir etcOpt;
    writeIceConfigFile(etcOpt, "Ice.ThreadPool.Client.Size=8\nIce.Trace.Network=2\n");
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must not make a folder of its own
    EXPECT_EXIT(
        {
            if (!enterOwnEtcOpt(etcOpt))
                std::exit(2);
            const auto got = all(Receiver::initIceProperties());
            const bool named = got.at("Ice.ThreadPool.Client.Size") == "8" && got.at("Ice.Trace.Network") == "2";
            const bool kept = got.at("Ice.ThreadPool.Client.SizeMax") == "4" && got.size() == alwaysSet.size() + 3;
            std::fprintf(stderr, "named %d, others kept %d\n", named, kept);
            std::exit(named && kept ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "named 1, others kept 1");
}

TEST(IceConfigFileDeathTest, unreadable_file_ends_the_process)
{
    const std::string reason = TestSupport::OwnEtcOpt::unavailable();
    if (!reason.empty())
        GTEST_SKIP() << "the Ice configuration file has a fixed path: " << reason;
    TempDir etcOpt;
    chmod(writeIceConfigFile(etcOpt, "Ice.MessageSizeMax=64\n").c_str(), 0);
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must not make a folder of its own
    // Root reads every file: the child gives up root first.
    EXPECT_EXIT(
        {
            if (!enterOwnEtcOpt(etcOpt))
                std::exit(2);
            if (geteuid() == 0 && setuid(65534) != 0)
                std::exit(2);
            Receiver::initIceProperties();
        },
        ::testing::ExitedWithCode(1), "main: Unhandled Exception.");
}
