#pragma once

// Helpers of the launcher tests: the process's assignment queue, an
// application that records what the launchers post and answers credential
// requests from a script, a receiver installation made in a temporary
// directory (a fake receiver program that announces a recording receiver,
// or the real one), and the recording receiver itself: the automation
// interface on real Ice on loopback, recording every call.

#include "ClientEvents.h"
#include "CxAssignment.h"
#include "CxAssignmentQueue.h"
#include "IClientApplication.h"
#include "IceTralvicTypeInfo.h"
#include "PrivateFolders.h"
#include "TempDir.h"
#include "TestCommunicator.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace LaunchTest {

// Turns the Qt event loop until condition holds (at most limitMs); the last check.
bool WaitFor(const std::function<bool()>& condition, int limitMs = 30000);
// Runs work on a thread of its own while this one (the GUI thread) answers
// what it posts, as WaitFor does; true once work has returned.
bool AnswerWhile(const std::function<void()>& work);

// A fresh queue registered as the process's queue while it lives.
class RegisteredQueue
{
public:
    RegisteredQueue();
    ~RegisteredQueue();
    ostrel_dovra_clientlib::CxAssignmentQueue* operator->()
    {
        return ostrel_dovra_clientlib::CxAssignmentQueue::Instance();
    }
    // Queues a receiver assignment for host (or the given record) and takes
    // it (Pending, active); the record comes back numbered.
    ostrel_dovra_clientlib::CxAssignment AddActive(const std::string& host, int protocol = 3);
    ostrel_dovra_clientlib::CxAssignment AddActive(ostrel_dovra_clientlib::CxAssignment a,
                                                   int protocol = 3);
};

// The application as the launchers reach it: screen geometry from its
// fields, every posted event recorded as a line ("status: TEXT", "status
// hidden", "message: TEXT", "ended: FLAG REASON ID", "connection status
// dialog", "credentials: PROMPT"), credential requests answered from
// `answers` (user, password; an empty password cancels; none left: cancel).
class LaunchApplication final : public QObject, public IClientApplication
{
public:
    LaunchApplication();
    ~LaunchApplication() override;
    QObject* EventTarget() override { return this; }
    int Run() override { return 0; }
    void SaveMainFormGeometry() override {}
    void DispatchQueuedEvent(QEvent*) override {}
    void GetDesktopSize(unsigned* w, unsigned* h) override { *w = desktopWidth, *h = desktopHeight; }
    void GetScreenSize(int* w, int* h) override { *w = screenWidth, *h = screenHeight; }
    void GetScreenSizeForSpan(int* w, int* h, int span) override;
    void GetWorkArea(int* x, int* y, int* w, int* h) override;

    std::vector<std::string> Lines();
    bool HasLine(const std::string& line);

    unsigned desktopWidth = 1280, desktopHeight = 1024;
    int screenWidth = 1280, screenHeight = 1024;
    int workX = 0, workY = 26, workWidth = 1280, workHeight = 973;
    std::vector<std::pair<std::string, std::string>> answers;
    std::vector<int> spansAsked; // the span argument of each session-size request

protected:
    void customEvent(QEvent* event) override;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Captures the system-log lines while it lives.
class SysLogCapture
{
public:
    SysLogCapture();
    ~SysLogCapture();
    std::vector<std::string> Lines();
    bool Has(const std::string& line);
};

// The automation interface of a receiver, served in this process on
// loopback, recording every call as one line ("Start", "SetProperty N=V",
// "Connect HOST PORT", ...). Thread-safe.
class RecordingReceiver
{
public:
    explicit RecordingReceiver(TestSupport::Transport transport = TestSupport::Transport::Tcp);
    ~RecordingReceiver();

    // The stringified IIceApp proxy and the endpoint line announcing it.
    std::string ProxyText() const;
    std::string EndpointLine() const;

    std::vector<std::string> Calls();
    // The calls that begin with prefix.
    std::vector<std::string> Calls(const std::string& prefix);
    void ClearCalls();
    bool WaitForCall(const std::string& line, int limitMs = 20000);

    // Scripted answers.
    void SetVersion(const std::string& text); // "" makes GetVersion fail
    void SetPendingConnects(int count);       // the next count Connects raise IIcePendingException
    // Every call of the operation (its name on the wire: "Connect",
    // "SetProperty", "ice_isA" for the type question of a checked cast) gets
    // no answer any more: it holds its dispatch thread, as a receiver that
    // hangs does, until ReleaseCalls or the destructor. Each held call is
    // recorded as "Held OPERATION" when it arrives.
    void HoldCalls(const std::string& operation);
    void ReleaseCalls();
    void SetProperty(const std::string& name, const std::string& value);
    void RefuseProperty(const std::string& name); // SetProperty raises IIceFailedException
    void SetResolution(int width, int height);

    // The event handlers the client registered (the newest session's).
    ZyrTralvic::IIceSessionEventsPrx SessionEvents();
    ZyrTralvic::IIceAppEventsPrx AppEvents();
    int SessionsCreated();

    struct State;

private:
    TestSupport::TestCommunicator m_communicator;
    Ice::ObjectAdapterPtr m_adapter;
    std::shared_ptr<State> m_state;
    ZyrTralvic::IIceAppPrx m_app;
};

// A receiver installation at /opt/<base>/tralvic, where the launchers look
// for it: /opt with a layer of the test's own over the machine's while it
// lives (ClientTest::PrivateFolders), in which no other install base shows,
// whatever the machine has. Where the layer cannot be had, Unavailable() says
// why and nothing is installed: a test asks REQUIRE_PRIVATE_FOLDERS(install)
// first. The fake program records its arguments, working directory and
// environment in runs(), publishes announce (an endpoint line) as the
// endpoint file, and stays until killed; the audio helper records its calls.
// The endpoint file of this program ("/tmp/.iceauto.<pid>", named for this
// process alone) is removed when the installation comes and goes. A client
// program given a /tmp of its own and this program's /opt (a mount namespace
// made from this program's) finds the installation too.
class ReceiverInstall
{
public:
    // base: "vadidurarizu-5", "vadidurarizu-4" or "vadidurarizu".
    explicit ReceiverInstall(const std::string& base = "vadidurarizu-5");
    ~ReceiverInstall();

    // Empty when the installation is in place; else why not.
    const std::string& Unavailable() const { return m_unavailable; }
    std::string directory() const; // /opt/<base>/tralvic
    // The records, and the real receiver's home ("home").
    const TestSupport::TempDir& root() const { return m_root; }
    // Takes the installation away: the launchers find no receiver.
    void Remove();
    // The fake receiver announces this line (nothing when empty).
    void Announce(const std::string& endpointLine);
    // The receiver program is the real tralvic (build/bin), with a home, X
    // display and settings files of its own under root(), and none of the
    // installed files the machine may hold under /etc/opt (Unavailable()
    // says so where that cannot be).
    void UseRealReceiver(const std::string& display);
    // The fake receiver ends at once after announcing.
    void EndAfterAnnouncing();
    std::string Runs() const;        // what the fake receiver recorded
    // The "argv:" lines of Runs(): one per receiver started.
    static std::vector<std::string> ArgvLines(const std::string& runs);
    std::string AudioHelper() const; // "start JACKDMSGS=0" lines
    // The endpoint file's directory: "/tmp".
    static std::string EndpointDirectory();

private:
    void writeScript(const std::string& path, const std::string& text);
    static void removeEndpointFile();

    TestSupport::TempDir m_root;
    ClientTest::PrivateFolders m_folders;
    std::string m_base;
    std::string m_unavailable;
};

// Sets (or, with nullptr, removes) an environment variable while it lives.
class EnvironmentGuard
{
public:
    EnvironmentGuard(const char* name, const char* value);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    std::string m_name, m_old;
    bool m_had;
};

// Ends every connection thread when it goes, as the client's end does: a test
// that runs sessions through the real launchers leaves no thread running past
// its end (nor the TLS state the thread's calls made). Declare it after the
// connection manager or application, so that it goes first.
class ConnectionThreadsEnd
{
public:
    ConnectionThreadsEnd() = default;
    ~ConnectionThreadsEnd();
    ConnectionThreadsEnd(const ConnectionThreadsEnd&) = delete;
    ConnectionThreadsEnd& operator=(const ConnectionThreadsEnd&) = delete;
};

// A receiver assignment ready for a launcher: address, host name, ids.
ostrel_dovra_clientlib::CxAssignment ReceiverAssignment(const std::string& host, int sessionId,
                                                        int lumoSessionId);

} // namespace LaunchTest
