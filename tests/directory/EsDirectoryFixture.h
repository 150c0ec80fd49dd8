#pragma once

// What the enterprise directory tests share: a directory of the test's own aimed
// at a loopback directory service, the SSL files made once per test program and
// installed as the receiver's "certs" in a working directory of the test's own,
// and a driver that answers the credentials dialog and closes message boxes.

#include "DialogDriver.h"
#include "EsDirectory.h"
#include "LogCapture.h"
#include "ReceiverSecurityContext.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "SslMaterial.h"
#include "TempDir.h"
#include "TestDirectoryService.h"
#include "UserProperties.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace EsTest {

// The folder that stands for /etc/opt in this program (DirectoryTestMain), empty
// when it has none of its own.
const std::string& ownEtcOpt();

// An enterprise directory of the test's own (not the process-wide one): the
// service it reaches at a location listens on servicePort.
class TestEsDirectory final : public Receiver::EsDirectory
{
public:
    explicit TestEsDirectory(int servicePort, const QString& esConfigFile = QString())
        : EsDirectory(servicePort - 1, esConfigFile)
    {
    }
    using EsDirectory::communicator;
    using EsDirectory::domain;
    using EsDirectory::password;
    using EsDirectory::userName;
};

// The SSL files, made with openssl once per test program.
inline const TestPeer::SslMaterial& material()
{
    static TestSupport::TempDir folder;
    static TestPeer::SslMaterial made(folder.path());
    return made;
}

inline TestPeer::DirectoryAccount bob()
{
    TestPeer::DirectoryAccount account;
    account.domain = "CORP";
    account.user = "bob";
    account.password = "s3cret";
    account.systems = {"hostA", "hostB", "hostA"};
    return account;
}

inline ZyrUtilities::QProperty& setting(const char* key)
{
    return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance()->getProperty(
        Receiver::UserProperties::fullName(key));
}

inline void setSetting(const char* key, const std::string& value)
{
    std::string text = value;
    setting(key).slotSetValue(text);
}

// Runs Qt events until condition holds (true) or 20 s pass (false).
inline bool processUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline std::size_t countLines(const TestSupport::LogCapture& log, const std::string& needle)
{
    const auto lines = log.lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(needle) != std::string::npos; }));
}

// A running service with bob's account (anonymous DH unless options say
// otherwise), the receiver's installed SSL files in "certs" under the working
// directory, a driver, a DEBUG log capture, and the working directory, the SSL
// settings and global credentials put back afterwards.
class EsDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        material().installReceiverFiles(certs());
        char* previous = getcwd(nullptr, 0);
        ASSERT_TRUE(previous);
        previousDirectory = previous;
        std::free(previous);
        ASSERT_EQ(chdir(work.path().c_str()), 0);
        startService(TestPeer::DirectoryServiceOptions());
    }

    void TearDown() override
    {
        for (const char* key : {Receiver::Keys::EnterpriseDirectoryCertAuthFile,
                                Receiver::Keys::EnterpriseDirectoryCertFile, Receiver::Keys::EnterpriseDirectoryKeyFile})
            setSetting(key, setting(key).slotGetDefaultValue());
        SecurityNS::ReceiverSecurityContext::disableGlobalUsernamePassword();
        if (!previousDirectory.empty()) {
            EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
        }
    }

    // The installation's SSL folder: "certs" in the working directory.
    std::string certs() const { return work.path() + "/certs"; }

    // (Re)starts the service on 127.0.0.1 with options (a free port when none is set).
    void startService(TestPeer::DirectoryServiceOptions options, TestPeer::DirectoryScript script = {})
    {
        service.reset();
        if (options.certFile.empty() && options.dhFile.empty())
            options.dhFile = material().dhFile();
        if (script.accounts.empty())
            script.accounts.push_back(bob());
        service = std::make_unique<TestPeer::TestDirectoryService>(options, script);
        service->start();
    }

    std::unique_ptr<TestEsDirectory> makeDirectory(const QString& esConfigFile = QString())
    {
        return std::make_unique<TestEsDirectory>(service->port(),
                                                 esConfigFile.isEmpty() ? QString::fromStdString(temp.file("esconfig"))
                                                                        : esConfigFile);
    }

    void answer(const QString& entry, const QString& password)
    {
        driver.queue(TestSupport::DialogDriver::login(entry, password));
    }

    TestSupport::TempDir temp;
    TestSupport::TempDir work;
    std::string previousDirectory;
    TestSupport::LogCapture log{5};
    TestSupport::DialogDriver driver;
    std::unique_ptr<TestPeer::TestDirectoryService> service;
};

} // namespace EsTest
