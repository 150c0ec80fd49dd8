/*
 * Runs launcher code against scripted surroundings and keeps text lines of what it did. The test's
 * GUI thread turns the event loop in WaitFor while launcher threads post events to
 * LaunchApplication, which turns them into lines and answers credential requests. On the receiver
 * side an Ice call passes HoldingInterceptor, then reaches an app, session or display servant;
 * these share one State, whose mutex stands between the dispatch threads and the test's setters
 * and getters. ReceiverInstall writes the shell scripts that launchers start, which pass on a
 * receiver's endpoint line and append what they saw to files. Several helpers change process-wide
 * state in their constructor and undo it in their destructor, so their scopes matter.
 */
#include "LaunchTestSupport.h"

#include "ConnectionThread.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "LaunchPaths.h"
#include "ProgramRun.h"
#include "StringUtils.h"
#include "SysLogSink.h"
#include "WithoutMachineEtcOpt.h"

#include <Ice/DispatchInterceptor.h>
#include <Ice/Initialize.h>
#include <Ice/ObjectAdapter.h>
#include <IceUtil/UUID.h>

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ZyrTralvic;
using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentState;

namespace LaunchTest {

// The condition runs on the calling thread and is tested before the clock, so one that already
// holds succeeds even with a limit of 0. Past the limit it is tested once more, which catches a
// change made during the last sleep.
bool WaitFor(const std::function<bool()>& condition, int limitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        // Posted events are delivered here, so a launcher thread waiting for an answer from the
        // GUI thread can go on. processEvents returns at once when nothing is pending; the sleep
        // after it keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool AnswerWhile(const std::function<void()>& work)
{
    // A future from std::async waits for its thread when destroyed, so after a timeout false
    // reaches the caller only once work has returned.
    std::future<void> done = std::async(std::launch::async, work);
    if (!WaitFor([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
        return false;
    // get() rethrows in the calling thread whatever exception work ended with.
    done.get();
    return true;
}

RegisteredQueue::RegisteredQueue()
{
    _g_SetAssignmentQueue(std::make_unique<CxAssignmentQueue>());
}

RegisteredQueue::~RegisteredQueue()
{
    _g_SetAssignmentQueue(nullptr);
}

CxAssignment RegisteredQueue::AddActive(const std::string& host, int protocol)
{
    CxAssignment a;
    a.m_Name = host;
    a.m_Address = host;
    a.m_Hostname = host;
    return AddActive(a, protocol);
}

// The queue hands back its next pending record, which is the given one only if no other was still
// pending before the call.
CxAssignment RegisteredQueue::AddActive(CxAssignment a, int protocol)
{
    CxAssignmentQueue::Instance()->AddPendingAssignment(a, protocol);
    return CxAssignmentQueue::Instance()->TakeNextPendingAssignment();
}

EnvironmentGuard::EnvironmentGuard(const char* name, const char* value) : m_name(name)
{
    const char* old = std::getenv(name);
    // Tells an unset variable from one set to the empty string: the destructor removes the first
    // and sets the second to "" again.
    m_had = old != nullptr;
    // The text is copied before the variable changes, because setenv and unsetenv may invalidate
    // the pointer that getenv returned.
    m_old = old ? old : "";
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

EnvironmentGuard::~EnvironmentGuard()
{
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

LaunchApplication::LaunchApplication()
{
    _g_SetApplication(this);
}

LaunchApplication::~LaunchApplication()
{
    _g_SetApplication(nullptr);
}

// A span of 1 gets the desktop's width, any other span the screen's; the height is the screen's in
// both cases. Both widths default to 1280, so a test must change one to see which was used: with
// desktopWidth 1920, span 1 yields 1920 by 1024 and span 2 yields 1280 by 1024.
void LaunchApplication::GetScreenSizeForSpan(int* w, int* h, int span)
{
    spansAsked.push_back(span);
    *w = span == 1 ? static_cast<int>(desktopWidth) : screenWidth;
    *h = screenHeight;
}

void LaunchApplication::GetWorkArea(int* x, int* y, int* w, int* h)
{
    *x = workX, *y = workY, *w = workWidth, *h = workHeight;
}

// Returns a copy made under the lock, so callers such as HasLine can walk it while further events
// are recorded.
std::vector<std::string> LaunchApplication::Lines()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

bool LaunchApplication::HasLine(const std::string& line)
{
    for (const std::string& l : Lines())
        if (l == line)
            return true;
    return false;
}

// Qt calls this on the thread the object lives in, as that thread's event loop delivers the posted
// event. A test that blocks without turning the loop therefore gets no lines and leaves credential
// requests unanswered.
void LaunchApplication::customEvent(QEvent* event)
{
    const int type = static_cast<int>(event->type());
    std::string line;
    if (type == MessageEvent::EventType()) {
        auto* message = static_cast<MessageEvent*>(event);
        // The hide flag wins: a message that hides the status is recorded without its text.
        line = message->hide ? "status hidden" : "status: " + message->text;
    } else if (type == ShowMessageBoxEvent::EventType()) {
        line = "message: " + static_cast<ShowMessageBoxEvent*>(event)->text;
    } else if (type == ConnectionEndedEvent::EventType()) {
        auto* ended = static_cast<ConnectionEndedEvent*>(event);
        line = "ended: " + std::to_string(ended->flag) + " " + std::to_string(ended->reason) + " " +
               std::to_string(ended->sessionId);
    } else if (type == ShowConnectionStatusDialogEvent::EventType()) {
        line = "connection status dialog";
    } else if (type == GetCredentialsEvent::EventType()) {
        auto* request = static_cast<GetCredentialsEvent*>(event);
        line = "credentials: " + request->prompt;
        std::pair<std::string, std::string> answer;
        // Answers are used up from the front, one for each request. With none left the pair keeps
        // its two empty strings, and the empty password stands for a cancel.
        if (!answers.empty()) {
            answer = answers.front();
            answers.erase(answers.begin());
        }
        // The answer is stored before the completion is marked, so a thread released by MarkDone
        // finds it in place. Swapping the two could let that thread read the credentials too
        // early.
        _g_SetCredentialsFromUser(answer.first, ScramblePassword(answer.second));
        request->completion->MarkDone();
    } else {
        // Events of other types leave no line.
        return;
    }
    // The lock covers just the append, so it is not held while a credential request is being
    // answered.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
}

namespace {
std::mutex g_sysLogMutex;
// Kept at namespace scope because recordSysLog is a plain function with no object to write to. All
// captures share this list, so two alive at once would clear and end each other's recording.
std::vector<std::string> g_sysLog;
void recordSysLog(const char* text)
{
    std::lock_guard<std::mutex> lock(g_sysLogMutex);
    g_sysLog.push_back(text);
}
} // namespace

SysLogCapture::SysLogCapture()
{
    {
        // Clearing comes before the sink is set, so lines of an earlier capture are gone and none
        // of the new ones is lost. The inner block gives the lock back before logging can reach
        // recordSysLog, which takes it too.
        std::lock_guard<std::mutex> lock(g_sysLogMutex);
        g_sysLog.clear();
    }
    SetSysLogSink(recordSysLog);
}

SysLogCapture::~SysLogCapture()
{
    SetSysLogSink(nullptr);
}

std::vector<std::string> SysLogCapture::Lines()
{
    std::lock_guard<std::mutex> lock(g_sysLogMutex);
    return g_sysLog;
}

bool SysLogCapture::Has(const std::string& line)
{
    for (const std::string& l : Lines())
        if (l == line)
            return true;
    return false;
}

// What the recording receiver's servants share.
struct RecordingReceiver::State
{
    // Guards what the test and the dispatch threads both touch. It is not recursive: a servant
    // calls record() first and locks for itself afterwards, since the other way round would
    // deadlock.
    std::mutex mutex;
    std::vector<std::string> calls;
    std::string version = "Version 5.4.5";
    int pendingConnects = 0;
    std::string held; // the operation whose calls get no answer; empty: none
    std::condition_variable callsReleased;
    std::map<std::string, std::string> properties;
    std::vector<std::string> refused;
    int width = 1024, height = 768;
    // Null until a client has registered a handler; a later registration replaces the earlier one.
    IIceSessionEventsPrx sessionEvents;
    IIceAppEventsPrx appEvents;
    int sessions = 0;
    Ice::ObjectAdapterPtr adapter;

    void record(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(line);
    }
    // On a dispatch thread before the call reaches its servant: a held
    // operation waits here.
    void enter(const std::string& operation)
    {
        // A unique_lock, because the condition variable must give the mutex up while it waits;
        // otherwise ReleaseCalls could not clear the held name.
        std::unique_lock<std::mutex> lock(mutex);
        if (held.empty() || operation != held)
            return;
        // A held call leaves a line on arrival and its ordinary one after release. With "Connect"
        // held, a connect to desk-1 on port 3389 first gives "Held Connect", and after
        // ReleaseCalls "Connect desk-1 3389".
        calls.push_back("Held " + operation);
        callsReleased.wait(lock, [&] { return held != operation; });
    }
};

namespace {

// Lets every call pass State::enter before its servant gets it.
class HoldingInterceptor final : public Ice::DispatchInterceptor
{
public:
    HoldingInterceptor(Ice::ObjectPtr servant, std::shared_ptr<RecordingReceiver::State> state)
        : m_servant(std::move(servant)), m_state(std::move(state))
    {
    }
    // The operation is taken by name from the request, before any servant method is chosen, so
    // built-in Ice operations such as ice_isA can be held like those of the interface.
    bool dispatch(Ice::Request& request) override
    {
        m_state->enter(request.getCurrent().operation);
        return m_servant->ice_dispatch(request);
    }

private:
    Ice::ObjectPtr m_servant;
    std::shared_ptr<RecordingReceiver::State> m_state;
};

// The servant as the receiver's adapter serves it: every call passes
// State::enter first.
Ice::ObjectPtr served(const std::shared_ptr<RecordingReceiver::State>& state, const Ice::ObjectPtr& servant)
{
    // Ice's handles count references inside the object, so the bare new needs no delete: the
    // interceptor goes with its last handle and lets go of the servant it wraps.
    return new HoldingInterceptor(servant, state);
}

// Answers with the size the test scripted. SetResolution is accepted but neither stored nor
// recorded, so a client's request does not change what GetResolution returns. Destroy is recorded
// and leaves the object on the adapter.
class DisplayServant final : public IIceVirtualDisplay
{
public:
    explicit DisplayServant(std::shared_ptr<RecordingReceiver::State> state) : m_state(std::move(state)) {}
    void Destroy(const Ice::Current&) override { m_state->record("Display.Destroy"); }
    void GetResolution(int& width, int& height, const Ice::Current&) override
    {
        m_state->record("GetResolution");
        std::lock_guard<std::mutex> lock(m_state->mutex);
        width = m_state->width, height = m_state->height;
    }
    void SetResolution(int, int, const Ice::Current&) override {}

private:
    std::shared_ptr<RecordingReceiver::State> m_state;
};

class SessionServant final : public IIceSession
{
public:
    explicit SessionServant(std::shared_ptr<RecordingReceiver::State> state) : m_state(std::move(state)) {}
    void Destroy(const Ice::Current& current) override
    {
        m_state->record("Session.Destroy");
        // Takes this session off the adapter, so later calls through its proxy fail as for an
        // object that does not exist. The running dispatch still holds a reference and ends
        // normally.
        current.adapter->remove(current.id);
    }
    void Connect(const std::string& host, int port, const Ice::Current&) override
    {
        // Recorded before the pending check, so attempts that are put off show up too. After
        // SetPendingConnects(2), three connects leave three lines: the first two raise the
        // exception as the count goes 2, 1, 0, and the third returns normally.
        m_state->record("Connect " + host + " " + std::to_string(port));
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->pendingConnects > 0) {
            --m_state->pendingConnects;
            throw IIcePendingException();
        }
    }
    void Disconnect(const Ice::Current&) override { m_state->record("Disconnect"); }
    void AddEventHandler(const IIceSessionEventsPrx& handler, const Ice::Current&) override
    {
        m_state->record("Session.AddEventHandler");
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->sessionEvents = handler;
    }
    void RemoveEventHandler(const Ice::Current&) override {}
    void IsEventHandlerInstalled(bool& installed, const Ice::Current&) override { installed = true; }
    void ShowAuthenticationDialogs(const Ice::Current&) override { m_state->record("ShowAuthenticationDialogs"); }
    void HideAuthenticationDialogs(const Ice::Current&) override { m_state->record("HideAuthenticationDialogs"); }
    // Stays false even after a successful Connect; connection state is not modelled here.
    void IsConnected(bool& connected, const Ice::Current&) override { connected = false; }
    void CreateVirtualDisplay(IIceVirtualDisplayPrx& display, const Ice::Current& current) override
    {
        m_state->record("CreateVirtualDisplay");
        // The type is known, so an unchecked cast is enough; a checked one would send an ice_isA
        // call, which a test may be holding. A fresh UUID as identity lets several displays exist
        // side by side.
        display = IIceVirtualDisplayPrx::uncheckedCast(
            current.adapter->addWithUUID(served(m_state, new DisplayServant(m_state))));
    }

private:
    std::shared_ptr<RecordingReceiver::State> m_state;
};

// The root object a client reaches first; sessions are made through it, and displays through
// those. GetVersion and GetProperty answer without recording a line, so a test cannot look for
// them among the calls.
class AppServant final : public IIceApp
{
public:
    explicit AppServant(std::shared_ptr<RecordingReceiver::State> state) : m_state(std::move(state)) {}
    void GetVersion(std::string& version, const Ice::Current&) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->version.empty())
            throw IIceFailedException();
        version = m_state->version;
    }
    void Start(const Ice::Current&) override { m_state->record("Start"); }
    void Stop(const Ice::Current&) override { m_state->record("Stop"); }
    void GetProperty(const std::string& name, std::string& value, const Ice::Current&) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        auto found = m_state->properties.find(name);
        // A name that neither the test nor a client has set raises an exception instead of giving
        // an empty value.
        if (found == m_state->properties.end())
            throw IIceInvalidArgumentException();
        value = found->second;
    }
    void SetProperty(const std::string& name, const std::string& value, const Ice::Current&) override
    {
        // A refused property is still recorded, as the attempt is what tests look for, but its
        // value is not stored.
        m_state->record("SetProperty " + name + "=" + value);
        std::lock_guard<std::mutex> lock(m_state->mutex);
        for (const std::string& refused : m_state->refused)
            if (refused == name)
                throw IIceFailedException();
        m_state->properties[name] = value;
    }
    void LoadProperties(const std::string&, const Ice::Current&) override {}
    void SaveProperties(const std::string&, const Ice::Current&) override {}
    void CreateReceiverSession(IIceSessionPrx& session, const Ice::Current& current) override
    {
        m_state->record("CreateReceiverSession");
        session = IIceSessionPrx::uncheckedCast(current.adapter->addWithUUID(served(m_state, new SessionServant(m_state))));
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // Counts creations and is not lowered when a session is destroyed.
        ++m_state->sessions;
    }
    void AddEventHandler(const IIceAppEventsPrx& handler, const Ice::Current&) override
    {
        m_state->record("App.AddEventHandler");
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->appEvents = handler;
    }
    void RemoveEventHandler(const Ice::Current&) override {}
    void IsEventHandlerInstalled(bool& installed, const Ice::Current&) override { installed = true; }
    void CreateControlPanel(IIceControlPanelPrx&, const Ice::Current&) override { throw IIceFailedException(); }
    void DisableSplash(const Ice::Current&) override { m_state->record("DisableSplash"); }

private:
    std::shared_ptr<RecordingReceiver::State> m_state;
};

} // namespace

RecordingReceiver::RecordingReceiver(TestSupport::Transport transport)
    : m_communicator(transport)
    , m_state(std::make_shared<State>())
{
    // The generated name keeps adapters apart when a test runs more than one receiver.
    m_adapter = m_communicator.get()->createObjectAdapterWithEndpoints(IceUtil::generateUUID(),
                                                                      m_communicator.loopbackEndpoints());
    // The servant is added before the adapter is activated, so the first request to arrive already
    // finds it.
    m_app = IIceAppPrx::uncheckedCast(m_adapter->addWithUUID(served(m_state, new AppServant(m_state))));
    m_adapter->activate();
}

RecordingReceiver::~RecordingReceiver()
{
    // Held calls must be let go first: destroying the adapter waits for running dispatches, and
    // one still held would keep it waiting forever.
    ReleaseCalls();
    m_adapter->destroy();
}

std::string RecordingReceiver::ProxyText() const
{
    return m_communicator.get()->proxyToString(m_app);
}

std::string RecordingReceiver::EndpointLine() const
{
    // The quotes keep the proxy text together as one value, since a stringified proxy contains
    // spaces.
    return "TralvicAutomation.Proxy=\"" + ProxyText() + "\"";
}

std::vector<std::string> RecordingReceiver::Calls()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->calls;
}

// Compares the start of the line, so "Create" finds both CreateReceiverSession and
// CreateVirtualDisplay, while "Connect" does not find "Held Connect". An empty prefix returns all
// calls.
std::vector<std::string> RecordingReceiver::Calls(const std::string& prefix)
{
    std::vector<std::string> result;
    for (const std::string& call : Calls())
        if (call.compare(0, prefix.size(), prefix) == 0)
            result.push_back(call);
    return result;
}

void RecordingReceiver::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->calls.clear();
}

// Looks for the whole line among all calls since the last ClearCalls, so one recorded before the
// wait began counts as well. The wait goes through WaitFor and so turns the event loop.
bool RecordingReceiver::WaitForCall(const std::string& line, int limitMs)
{
    return WaitFor(
        [&] {
            for (const std::string& call : Calls())
                if (call == line)
                    return true;
            return false;
        },
        limitMs);
}

void RecordingReceiver::SetVersion(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->version = text;
}

void RecordingReceiver::SetPendingConnects(int count)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->pendingConnects = count;
}

// One operation can be held at a time, as a new name replaces the one before. Calls that have
// already passed State::enter are not affected.
void RecordingReceiver::HoldCalls(const std::string& operation)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->held = operation;
}

void RecordingReceiver::ReleaseCalls()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Cleared under the mutex before the waiters are woken, so each of them finds its condition
    // met and goes on to its servant.
    m_state->held.clear();
    m_state->callsReleased.notify_all();
}

// Writes the value straight into the map: it leaves no line among the calls and works for refused
// names too, as refusal applies to calls from clients.
void RecordingReceiver::SetProperty(const std::string& name, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->properties[name] = value;
}

void RecordingReceiver::RefuseProperty(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->refused.push_back(name);
}

void RecordingReceiver::SetResolution(int width, int height)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->width = width, m_state->height = height;
}

IIceSessionEventsPrx RecordingReceiver::SessionEvents()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->sessionEvents;
}

IIceAppEventsPrx RecordingReceiver::AppEvents()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->appEvents;
}

int RecordingReceiver::SessionsCreated()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->sessions;
}

// m_unavailable is filled from m_folders, which works because the header declares m_folders before
// it; members are initialized in the order of declaration.
ReceiverInstall::ReceiverInstall(const std::string& base)
    : m_folders({"/opt"}), m_base(base), m_unavailable(m_folders.Unavailable())
{
    if (!m_unavailable.empty())
        return; // nothing may reach the machine's /opt
    // A file left by an earlier process with the same id could otherwise be taken for this
    // receiver's announcement.
    removeEndpointFile();
    for (const std::string& other : ReceiverInstallBases()) {
        // Errors are dropped here, so a base that cannot be removed does not end the set-up.
        std::error_code ignored;
        std::filesystem::remove_all(other, ignored);
    }
    const std::string dir = directory();
    std::filesystem::create_directories(dir + "/lib");
    std::filesystem::create_directories(m_root.path() + "/home");
    writeScript(dir + "/tralvic.sh", "#!/bin/sh\nexit 0\n");
    writeScript(dir + "/ostrellumoaudio", "#!/bin/sh\necho \"$1 JACKDMSGS=$JACKDMSGS\" >> '" + m_root.path() +
                                              "/audio'\n");
    // The script appends its record, then copies the announcement to the path in its third
    // argument, but only if the file has content; umask 077 makes the copy readable by its owner
    // alone. Both control files are looked up when the script runs, so a test must call Announce
    // and EndAfterAnnouncing before the launcher starts it. The final exec keeps the process id,
    // so killing the started program ends the sleep too.
    writeScript(dir + "/tralvic",
                "#!/bin/sh\n"
                "{ echo \"argv: $*\"; echo \"cwd: $(pwd)\"; tr '\\0' '\\n' < /proc/$$/environ | sed 's/^/env: /' | sort; } "
                ">> '" + m_root.path() + "/runs'\n"
                "if [ -s '" + m_root.path() + "/announce' ]; then umask 077; cp '" + m_root.path() +
                    "/announce' \"$3\"; fi\n"
                "[ -e '" + m_root.path() + "/end-at-once' ] && exit 0\n"
                "exec sleep 600\n");
}

ReceiverInstall::~ReceiverInstall()
{
    if (m_unavailable.empty())
        removeEndpointFile();
}

// A missing file is no error here, as the result of std::remove is not looked at.
void ReceiverInstall::removeEndpointFile()
{
    std::remove((EndpointDirectory() + "/.iceauto." + std::to_string(getpid())).c_str());
}

std::string ReceiverInstall::directory() const
{
    return "/opt/" + m_base + "/tralvic";
}

std::string ReceiverInstall::EndpointDirectory()
{
    return "/tmp";
}

void ReceiverInstall::Remove()
{
    // Asks the folders rather than m_unavailable, which UseRealReceiver may have set for a reason
    // of its own. What counts is that /opt is the test's layer, since the whole base folder is
    // deleted.
    if (!m_folders.Unavailable().empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all("/opt/" + m_base, ignored);
}

void ReceiverInstall::writeScript(const std::string& path, const std::string& text)
{
    ClientTest::PrivateFolders::Write(path, text, true);
}

void ReceiverInstall::Announce(const std::string& endpointLine)
{
    m_root.write("announce", endpointLine);
}

// The script tests just for the file's existence, so its content does not matter.
void ReceiverInstall::EndAfterAnnouncing()
{
    m_root.write("end-at-once", "1");
}

void ReceiverInstall::UseRealReceiver(const std::string& display)
{
    const TestSupport::WithoutMachineEtcOpt etcOpt;
    // An earlier reason is kept; the second one is looked up only when the installation itself is
    // in place.
    if (m_unavailable.empty())
        m_unavailable = etcOpt.skipReason();
    if (!m_unavailable.empty())
        return;
    const std::string home = m_root.path() + "/home";
    // Replaces the fake program. The environment is written down before env changes it, so Runs()
    // shows what the launcher passed and not the test's HOME or DISPLAY. The launcher's arguments
    // go on unchanged through "$@", with the log level added after them.
    writeScript(directory() + "/tralvic",
                "#!/bin/sh\n"
                "{ echo \"argv: $*\"; tr '\\0' '\\n' < /proc/$$/environ | sed 's/^/env: /' | sort; } >> '" +
                    m_root.path() + "/runs'\n"
                "exec env HOME='" + home + "' XDG_CONFIG_HOME='" + home + "' XDG_RUNTIME_DIR='" + home +
                    "' DISPLAY='" + display + "' " + etcOpt.shellCommand(TestSupport::binDir() + "/tralvic") +
                    " \"$@\" Tralvic.Log.Level=DEBUG\n");
}

std::string ReceiverInstall::Runs() const
{
    return TestSupport::readFile(m_root.path() + "/runs");
}

// Matches on the first five characters. Environment lines begin with "env: ", so a variable whose
// text contains "argv:" is not counted as a start.
std::vector<std::string> ReceiverInstall::ArgvLines(const std::string& runs)
{
    std::vector<std::string> lines;
    std::istringstream in(runs);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 5, "argv:") == 0)
            lines.push_back(line);
    return lines;
}

std::string ReceiverInstall::AudioHelper() const
{
    return TestSupport::readFile(m_root.path() + "/audio");
}

// Fills the record by hand without passing it through a queue, so the ids are exactly those given.
// Protocol 3 is a code for which CxRemoteClient::Create makes a CxLumoClient.
CxAssignment ReceiverAssignment(const std::string& host, int sessionId, int lumoSessionId)
{
    CxAssignment a;
    a.m_Name = host;
    a.m_Address = host;
    a.m_Hostname = host;
    a.m_SessionId = sessionId;
    a.m_LumoSessionId = lumoSessionId;
    a.m_Protocol = 3;
    a.m_State = CxAssignmentState::Pending;
    return a;
}

ConnectionThreadsEnd::~ConnectionThreadsEnd()
{
    ConnectionThread::EndAll(ConnectionThread::kEndLimit);
}

} // namespace LaunchTest
