#pragma once

// Helpers of the assignment tests: a configuration read from an empty HOME and
// /etc and /opt of the test's own, the process's assignment queue, a recording queue observer, a
// recording application (the target of every posted event), a scripted
// host, recording launchers whose sessions the tests end, and a
// wait that keeps the Qt event loop turning.

#include "CxAssignmentQueue.h"
#include "CxAssignmentQueueObserver.h"
#include "CxConfiguration.h"
#include "IClientApplication.h"
#include "IConnectionHost.h"
#include "IRemoteClientLaunchers.h"
#include "PrivateFolders.h"
#include "TempDir.h"
#include "TestAllocationService.h"

#include <gtest/gtest.h>

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace AssignmentTest {

// Names a parameterised test after its case's name member.
struct CaseName
{
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

// "OPERATION user [role]" for each request the service received, with
// " pw=PASSWORD" when asked and the request carries one.
std::vector<std::string> RequestLines(const TestPeer::TestAllocationService& service, bool withPassword);

// Turns the event loop until condition holds, at most limitMs; the result of
// the last check.
bool WaitFor(const std::function<bool()>& condition, int limitMs = 30000);
// Turns the event loop for a while (events posted now are delivered).
void DeliverEvents();

// A configuration read from an empty HOME and, where the test program can
// have them, /etc and /opt of the test's own (else the machine's, which hold
// no client configuration on a test machine), registered as the process's
// configuration while it lives. A test that writes into /etc or /opt
// requires the folders (REQUIRE_PRIVATE_FOLDERS(configuration.folders())).
class TestConfiguration
{
public:
    TestConfiguration();
    ~TestConfiguration();
    ostrel_dovra_clientlib::CxConfiguration* operator->() { return m_configuration.get(); }
    ostrel_dovra_clientlib::CxConfiguration& operator*() { return *m_configuration; }
    ostrel_dovra_clientlib::CxConfiguration* get() { return m_configuration.get(); }
    ClientTest::PrivateFolders& folders() { return m_folders; }
    const TestSupport::TempHome& home() const { return m_home; }

private:
    TestSupport::TempHome m_home;
    ClientTest::PrivateFolders m_folders{{"/etc", "/opt"}};
    std::unique_ptr<ostrel_dovra_clientlib::CxConfiguration> m_configuration;
};

// A fresh queue registered as the process's queue while it lives.
class RegisteredQueue
{
public:
    RegisteredQueue();
    ~RegisteredQueue();
    ostrel_dovra_clientlib::CxAssignmentQueue& operator*()
    {
        return *ostrel_dovra_clientlib::CxAssignmentQueue::Instance();
    }
    ostrel_dovra_clientlib::CxAssignmentQueue* operator->()
    {
        return ostrel_dovra_clientlib::CxAssignmentQueue::Instance();
    }
};

// Records every notification as one line: "added NAME ID", "failed HOST ID",
// "state HOST ID STATE" (the state's number) or "removed HOST ID".
class RecordingObserver final : public ostrel_dovra_clientlib::CxAssignmentQueueObserver
{
public:
    void OnAssignmentAdded(const std::string& name, int sessionId) override;
    void OnAssignmentFailed(const std::string& hostname, int sessionId) override;
    void OnAssignmentStateChanged(const std::string& hostname, int sessionId,
                                  ostrel_dovra_clientlib::CxAssignmentState state) override;
    void OnAssignmentRemoved(const std::string& hostname, int sessionId) override;
    // Returns the lines so far and forgets them.
    std::vector<std::string> Take();

private:
    void add(const std::string& line);
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// The client's application as far as the services and the connection manager
// post to it: every event it receives is recorded as one line, "error: TEXT",
// "visible: 1", "status: TEXT", "status hidden", "reconnect: USER ROLE", or
// "event N" for any other type. Registered as the application while it lives.
class RecordingApplication final : public QObject, public IClientApplication
{
public:
    RecordingApplication();
    ~RecordingApplication() override;
    QObject* EventTarget() override { return this; }
    int Run() override { return 0; }
    void SaveMainFormGeometry() override {}
    void DispatchQueuedEvent(QEvent*) override {}
    void GetDesktopSize(unsigned* w, unsigned* h) override { *w = 1280, *h = 1024; }
    void GetScreenSize(int* w, int* h) override { *w = 1280, *h = 1024; }
    void GetScreenSizeForSpan(int* w, int* h, int) override { *w = 1280, *h = 1024; }
    void GetWorkArea(int* x, int* y, int* w, int* h) override { *x = 0, *y = 0, *w = 1280, *h = 1024; }

    std::vector<std::string> Lines() const { return m_lines; }
    // The lines that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const;
    void Clear() { m_lines.clear(); }

protected:
    void customEvent(QEvent* event) override;

private:
    std::vector<std::string> m_lines;
};

// The main application's services: fixed receiver options, counted reloads
// and resets.
class ScriptedHost final : public IConnectionHost
{
public:
    std::vector<std::string> GetReceiverOptionLines() override { return optionLines; }
    void ReloadSettings() override { ++reloads; }
    void ResetAfterSession() override;

    std::vector<std::string> optionLines{"Tralvic.Usb.IsEnabled=0"};
    int reloads = 0;
    int resets = 0;
    std::function<void()> onReset;
};

// One recorded launcher call.
struct LaunchRecord
{
    int protocol = -1;     // of Create
    std::string user;      // of Create
    std::string domain;    // of Create
    ostrel_dovra_clientlib::CxSessionSettings settings; // of Create
    std::string connect;   // "rdp", "lumo" or "" (no Connect)
    ostrel_dovra_clientlib::CxAssignment assignment;
    bool useDomainInLogon = false;
    std::thread::id thread; // that ran Connect
    bool stopped = false;   // the launcher's Stop was called
};

// Launchers whose sessions report Connecting and Connected and then last
// until the test ends them (EndSession / EndAll: Disconnected), or end at once
// when endAtOnce is set; a launcher's Stop ends its session too, unless
// stopsIgnored is set, and then only AbortSessions does. Create and Connect
// calls are recorded.
class RecordingLaunchers final : public IRemoteClientLaunchers
{
public:
    ~RecordingLaunchers() override;
    bool IsLumoClientAvailable() override { ++probes; return lumoAvailable; }
    bool IsRdpClientAvailable() override { ++probes; return rdpAvailable; }
    std::unique_ptr<IRemoteClient> Create(int protocol,
                                          const ostrel_dovra_clientlib::CxSessionSettings& settings,
                                          const std::string& user,
                                          const std::string& domain) override;

    std::vector<LaunchRecord> Records();
    size_t ConnectCount();
    // Sessions (by session id) that are connected and waiting to be ended.
    std::set<int> RunningSessions();
    void EndSession(int sessionId);
    // Ends every running session and every later one at once.
    void EndAll();
    // Connect calls that have not returned yet.
    int ConnectsInProgress();
    // Ends every session (EndAll) and counts the calls.
    void AbortSessions() override;

    bool lumoAvailable = true;
    bool rdpAvailable = true;
    bool endAtOnce = false;
    bool throwOnConnect = false;
    bool stopsIgnored = false;
    int probes = 0;
    int aborts = 0;

private:
    class Session;
    friend class Session;
    size_t record(const LaunchRecord& record);
    void connected(size_t index, const std::string& how,
                   const ostrel_dovra_clientlib::CxAssignment& assignment, bool useDomain);
    void runSession(size_t index, int sessionId);
    void stop(size_t index);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<LaunchRecord> m_records;
    std::set<int> m_running;
    std::set<int> m_toEnd;
    bool m_endAll = false;
    int m_inConnect = 0;
};

} // namespace AssignmentTest
