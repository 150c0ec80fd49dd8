#pragma once

// What the enterprise directory tests share: the process-wide directory, made
// anew for each test, aimed at a loopback directory service at the fixed port
// (in the program's own network namespace, ServiceNamespaces.h), the SSL files
// made once per test program and installed as the receiver's "certs" in a
// working directory of the test's own, the directory's properties file at its
// fixed path (in the program's own /etc/opt), and a driver that answers the
// credentials dialog and closes message boxes.

#include "DialogDriver.h"
#include "EsDirectory.h"
#include "LogCapture.h"
#include "OwnEtcOpt.h"
#include "ReceiverSecurityContext.h"
#include "ServiceNamespaces.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "SslMaterial.h"
#include "TempDir.h"
#include "TestDirectoryService.h"
#include "UserProperties.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/uio.h>
#include <unistd.h>

namespace EsTest {

// Where the directory reaches its service: one above its base port 42963.
constexpr int kServicePort = 42964;

// The directory's optional Ice properties file, at its fixed path (below
// /etc/opt, which each test program has of its own).
constexpr const char* kEsConfigFile = "/etc/opt/vadidurarizu/tralvic/esconfig";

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

// Whether one of the directory's own text members holds text: a word of the
// object that leads to a string header of text's length followed by text's
// characters. The memory is read with process_vm_readv, which answers an error,
// never a fault, for a word that is no address.
inline bool holdsText(const Receiver::EsDirectory* directory, const QString& text)
{
    struct Header // QArrayData's layout
    {
        int ref;
        int size;
        unsigned alloc;
        qptrdiff offset;
    };
    static_assert(sizeof(Header) == sizeof(QArrayData), "a string header as Qt lays it out");
    const auto readOwn = [](std::uintptr_t address, void* into, std::size_t size) {
        iovec local{into, size};
        iovec remote{reinterpret_cast<void*>(address), size};
        return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
    };
    const std::size_t bytes = static_cast<std::size_t>(text.size()) * sizeof(ushort);
    const auto* words = reinterpret_cast<const std::uintptr_t*>(directory);
    for (std::size_t i = 0; i < sizeof(Receiver::EsDirectory) / sizeof(std::uintptr_t); ++i) {
        Header header{};
        if (!readOwn(words[i], &header, sizeof header) || header.size != text.size() ||
            header.offset < static_cast<qptrdiff>(sizeof header) || header.offset > 4096)
            continue;
        std::vector<ushort> characters(static_cast<std::size_t>(text.size()));
        if (readOwn(words[i] + static_cast<std::uintptr_t>(header.offset), characters.data(), bytes) &&
            std::equal(characters.begin(), characters.end(), text.utf16()))
            return true;
    }
    return false;
}

inline std::size_t countLines(const TestSupport::LogCapture& log, const std::string& needle)
{
    const auto lines = log.lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(needle) != std::string::npos; }));
}

// A running service with bob's account (anonymous DH unless options say
// otherwise), the receiver's installed SSL files in "certs" under the working
// directory, no directory yet, a driver, a DEBUG log capture, and afterwards
// the directory ended, the properties file removed and the working directory,
// the SSL settings and global credentials put back. Skipped where the program
// got no namespaces of its own.
class EsDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!serviceNamespacesUnavailable().empty())
            GTEST_SKIP() << "the directory's fixed port and files need namespaces of the test's own: "
                         << serviceNamespacesUnavailable();
        namespaces = true;
        Receiver::EsDirectory::destroyEsDirectory();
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
        if (!namespaces)
            return;
        Receiver::EsDirectory::destroyEsDirectory();
        std::remove(kEsConfigFile);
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

    // (Re)starts the service with options (on 127.0.0.1 at the directory's port
    // unless they say otherwise).
    void startService(TestPeer::DirectoryServiceOptions options, TestPeer::DirectoryScript script = {})
    {
        service.reset();
        if (options.port == 0)
            options.port = kServicePort;
        if (options.certFile.empty() && options.dhFile.empty())
            options.dhFile = material().dhFile();
        if (script.accounts.empty())
            script.accounts.push_back(bob());
        service = std::make_unique<TestPeer::TestDirectoryService>(options, script);
        service->start();
    }

    // The process-wide directory (a new one in each test).
    static Receiver::EsDirectory* esDirectory() { return Receiver::EsDirectory::Instance(); }

    // Writes the directory's Ice properties file at its fixed path.
    static void writeEsConfig(const std::string& text)
    {
        TestSupport::OwnEtcOpt::writeInstalled("/etc/opt", std::string(kEsConfigFile).substr(std::strlen("/etc/opt/")),
                                               text);
    }

    void answer(const QString& entry, const QString& password)
    {
        driver.queue(TestSupport::DialogDriver::login(entry, password));
    }

    bool namespaces = false;
    TestSupport::TempDir work;
    std::string previousDirectory;
    TestSupport::LogCapture log{5};
    TestSupport::DialogDriver driver;
    std::unique_ptr<TestPeer::TestDirectoryService> service;
};

} // namespace EsTest
