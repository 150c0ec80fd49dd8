/*
 * Supplies what the assignment tests run against: event pumping for Qt, scoped registration of the
 * global services, and recorders that turn what they hear into text lines. The recording launchers
 * stand in for real remote clients: Create notes the request, a connect call reports Connecting
 * and Connected to the registered queue, and then blocks its thread until a test ends or stops the
 * session. A mutex and one condition variable tie those blocked threads to the test's calls. A
 * queue must be registered before a launcher connects, because it is reached through
 * CxAssignmentQueue::Instance().
 */
#include "AssignmentTestSupport.h"

#include "AssignmentEvents.h"
#include "ClientEvents.h"
#include "ConnectionEvents.h"
#include "GlobalServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <stdexcept>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace AssignmentTest {

// Polls the condition while pumping events on the calling thread, so conditions that depend on
// posted events can come true. The limit is checked between rounds, and the wait may overrun it
// slightly.
bool WaitFor(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // Asks once more at the limit, so a change made during the last round still counts.
        if (timer.elapsed() > limitMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not handle deferred deletions, so objects given to deleteLater would
        // stay alive without this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

// Gives one line per request, with the optional parts left out when unset: operation "list", user
// "alice" and role "Staff" become "list alice [Staff]".
std::vector<std::string> RequestLines(const TestPeer::TestAllocationService& service, bool withPassword)
{
    std::vector<std::string> out;
    for (const TestPeer::AllocationRequest& r : service.Requests())
        out.push_back(r.operation + " " + r.user + (r.role ? " [" + *r.role + "]" : "")
                      + (withPassword && r.password ? " pw=" + *r.password : ""));
    return out;
}

// Pumps a fixed 20 rounds with no condition, which suits checks that something did not happen.
void DeliverEvents()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
}

TestConfiguration::TestConfiguration()
{
    // This object keeps ownership; the global setter gets the bare pointer.
    m_configuration.reset(new CxConfiguration('f'));
    _g_SetConfiguration(m_configuration.get());
}

TestConfiguration::~TestConfiguration()
{
    // Runs before the member is destroyed, so the global pointer does not outlive the
    // configuration.
    _g_SetConfiguration(nullptr);
}

RegisteredQueue::RegisteredQueue()
{
    // Here ownership goes to the global registration, unlike the configuration above.
    _g_SetAssignmentQueue(std::make_unique<CxAssignmentQueue>());
}

RegisteredQueue::~RegisteredQueue()
{
    _g_SetAssignmentQueue(nullptr);
}

void RecordingObserver::add(const std::string& line)
{
    // Queue calls may come from several threads, and their lines end up in one list.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
}

void RecordingObserver::OnAssignmentAdded(const std::string& name, int sessionId)
{
    add("added " + name + " " + std::to_string(sessionId));
}

void RecordingObserver::OnAssignmentFailed(const std::string& hostname, int sessionId)
{
    add("failed " + hostname + " " + std::to_string(sessionId));
}

void RecordingObserver::OnAssignmentStateChanged(const std::string& hostname, int sessionId,
                                                 CxAssignmentState state)
{
    add("state " + hostname + " " + std::to_string(sessionId) + " " + std::to_string(static_cast<int>(state)));
}

void RecordingObserver::OnAssignmentRemoved(const std::string& hostname, int sessionId)
{
    add("removed " + hostname + " " + std::to_string(sessionId));
}

// Hands over the lines and leaves the list empty in one locked step, so no line is lost or
// reported twice.
std::vector<std::string> RecordingObserver::Take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> lines;
    lines.swap(m_lines);
    return lines;
}

RecordingApplication::RecordingApplication()
{
    _g_SetApplication(this);
}

RecordingApplication::~RecordingApplication()
{
    _g_SetApplication(nullptr);
}

// Returns copies and leaves the record as it is. An empty prefix matches every line.
std::vector<std::string> RecordingApplication::Lines(const std::string& prefix) const
{
    std::vector<std::string> lines;
    for (const std::string& line : m_lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

// Turns each posted event into a line. The event types come from function calls, hence the chain
// of comparisons, and each cast is valid only because the type was matched first.
void RecordingApplication::customEvent(QEvent* event)
{
    const int type = static_cast<int>(event->type());
    if (type == ErrorEvent::EventType())
        m_lines.push_back("error: " + static_cast<ErrorEvent*>(event)->message);
    else if (type == UiVisibleEvent::EventType())
        m_lines.push_back(std::string("visible: ") + (static_cast<UiVisibleEvent*>(event)->visible ? "1" : "0"));
    else if (type == MessageEvent::EventType()) {
        auto* message = static_cast<MessageEvent*>(event);
        m_lines.push_back(message->hide ? "status hidden" : "status: " + message->text);
    } else if (type == ReconnectEvent::EventType()) {
        auto* reconnect = static_cast<ReconnectEvent*>(event);
        m_lines.push_back("reconnect: " + reconnect->m_User + " " + reconnect->m_Role);
    } else {
        // Unknown events are noted by number, so an unexpected one shows up in a test.
        m_lines.push_back("event " + std::to_string(type));
    }
}

void ScriptedHost::ResetAfterSession()
{
    // Counted before the callback, which therefore sees the new number.
    ++resets;
    if (onReset)
        onReset();
}

// Refers to its record by index, because the vector may move its elements when another launcher is
// created. The owner must outlive it.
class RecordingLaunchers::Session final : public IRemoteClient
{
public:
    Session(RecordingLaunchers& owner, size_t index) : m_owner(owner), m_index(index) {}
    // Returns when the session has ended, not when it is connected.
    bool ConnectRdp(const CxAssignment& assignment, std::string& errorText) override
    {
        errorText.clear();
        m_owner.connected(m_index, "rdp", assignment, false);
        m_owner.runSession(m_index, assignment.m_SessionId);
        return true;
    }
    bool ConnectLumo(const CxAssignment& assignment, std::string& errorText, int& errorCode, const std::string&,
                     bool useDomainInLogon) override
    {
        errorText.clear();
        errorCode = 0;
        m_owner.connected(m_index, "lumo", assignment, useDomainInLogon);
        m_owner.runSession(m_index, assignment.m_SessionId);
        return true;
    }
    void Stop() override { m_owner.stop(m_index); }

private:
    RecordingLaunchers& m_owner;
    size_t m_index;
};

RecordingLaunchers::~RecordingLaunchers()
{
    EndAll();
}

std::unique_ptr<IRemoteClient> RecordingLaunchers::Create(int protocol, const CxSessionSettings& settings,
                                                          const std::string& user, const std::string& domain)
{
    LaunchRecord r;
    r.protocol = protocol;
    r.settings = settings;
    r.user = user;
    r.domain = domain;
    // The record exists from creation on; its connect field stays empty until a connect call is
    // made.
    return std::make_unique<Session>(*this, record(r));
}

size_t RecordingLaunchers::record(const LaunchRecord& r)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(r);
    return m_records.size() - 1;
}

// Notes the call in its record, then either throws or reports the session as connected.
void RecordingLaunchers::connected(size_t index, const std::string& how, const CxAssignment& assignment,
                                   bool useDomain)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_inConnect;
        m_records[index].connect = how;
        m_records[index].assignment = assignment;
        m_records[index].useDomainInLogon = useDomain;
        m_records[index].thread = std::this_thread::get_id();
    }
    // A throw skips runSession, which otherwise lowers the count, so it is lowered here.
    if (throwOnConnect) {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_inConnect;
        throw std::runtime_error("launcher failed");
    }
    // The mutex is free at this point, so an observer told by the queue can call back into this
    // class without a deadlock.
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    queue->SetAssignmentConnecting(assignment.m_SessionId);
    queue->SetAssignmentConnected(assignment.m_SessionId);
}

void RecordingLaunchers::stop(size_t index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records[index].stopped = true;
    m_changed.notify_all();
}

void RecordingLaunchers::AbortSessions()
{
    {
        // The inner block releases the mutex before EndAll, which locks it again; it is not
        // recursive.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++aborts;
    }
    EndAll();
}

void RecordingLaunchers::runSession(size_t index, int sessionId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!endAtOnce) {
        m_running.insert(sessionId);
        m_changed.notify_all();
        // Conditions are kept as stored flags, so an EndSession or Stop that came before the wait
        // is not missed.
        m_changed.wait(lock, [&] {
            return m_endAll || m_toEnd.count(sessionId) != 0 ||
                   (m_records[index].stopped && !stopsIgnored);
        });
        m_running.erase(sessionId);
        // Forgets the end request, or a later session with the same number would end at once.
        m_toEnd.erase(sessionId);
    }
    lock.unlock();
    CxAssignmentQueue::Instance()->SetAssignmentDisconnected(sessionId);
    lock.lock();
    // Lowered after the queue has been told, so a count of 0 means that the Disconnected reports
    // are done.
    --m_inConnect;
}

int RecordingLaunchers::ConnectsInProgress()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inConnect;
}

std::vector<LaunchRecord> RecordingLaunchers::Records()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

// Launchers that were created but never connected are left out; a connect that threw is counted.
size_t RecordingLaunchers::ConnectCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (const LaunchRecord& r : m_records)
        count += r.connect.empty() ? 0 : 1;
    return count;
}

std::set<int> RecordingLaunchers::RunningSessions()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

void RecordingLaunchers::EndSession(int sessionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_toEnd.insert(sessionId);
    m_changed.notify_all();
}

void RecordingLaunchers::EndAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Not reset here: a session that starts later passes its wait immediately.
    m_endAll = true;
    m_changed.notify_all();
}

} // namespace AssignmentTest
