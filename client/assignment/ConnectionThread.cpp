/*
 * Runs remote sessions on worker threads that poll for work. Activate stores an order under
 * m_mutex, waitForOrder copies it out on the worker, serve takes an assignment from the queue and
 * builds its launcher, and connectByProtocol runs the session with no mutex held. The GUI thread
 * steers a worker through flags read between sessions, and through the launcher's Stop when the
 * session itself must end. A process-wide record of threads, kept by constructor and destructor,
 * lets EndAll reach them.
 */
#include "ConnectionThread.h"

#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "DebugLog.h"
#include "IRemoteClientLaunchers.h"
#include "StringUtils.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

// Every connection thread of the process, from construction to destruction
// (GUI thread; the lock keeps the record sound all the same).
std::mutex& allThreadsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<ConnectionThread*>& allThreads()
{
    static std::vector<ConnectionThread*> threads;
    return threads;
}

// Clamps at zero, because a negative count cast to unsigned long would become a huge wait: a
// deadline 200 ms past gives 0, and wait(0) only checks whether the thread has ended.
unsigned long millisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<unsigned long>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

} // namespace

ConnectionThread::ConnectionThread(CxConfiguration* configuration, IRemoteClientLaunchers& launchers)
    : m_Configuration(configuration), m_Launchers(launchers)
{
    std::lock_guard<std::mutex> lock(allThreadsMutex());
    allThreads().push_back(this);
}

ConnectionThread::~ConnectionThread()
{
    {
        // The lock ends with this block, so the record is free for others while the destructor
        // waits below.
        std::lock_guard<std::mutex> lock(allThreadsMutex());
        auto& threads = allThreads();
        threads.erase(std::remove(threads.begin(), threads.end(), this), threads.end());
    }
    Stop();
    // An idle thread ends within about a second, its polling interval, but a busy one only after
    // its session, since Stop does not touch the launcher. run() uses the members, so none may go
    // before this returns.
    wait();
    WipeString(m_order.scrambledInsecurePassword);
}

void ConnectionThread::EndSession()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopRequested = true;
    m_endRequested = true;
    // The launcher stays in place after its session, so m_busy keeps Stop from reaching a finished
    // one. If the worker is busy but has not yet swapped in its new launcher, m_endRequested makes
    // serve stop that one.
    if (m_busy && m_RemoteClient)
        m_RemoteClient->Stop();
}

void ConnectionThread::EndAll(std::chrono::milliseconds limit)
{
    std::vector<ConnectionThread*> threads;
    {
        std::lock_guard<std::mutex> lock(allThreadsMutex());
        threads = allThreads();
    }
    for (ConnectionThread* thread : threads)
        thread->EndSession();
    // All threads were told to end before the first wait and share one deadline: with a limit of 5
    // s, a first thread that takes 4 s leaves 1 s for the rest.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<ConnectionThread*> late;
    for (ConnectionThread* thread : threads)
        if (!thread->wait(millisecondsLeft(deadline)))
            late.push_back(thread);
    for (ConnectionThread* thread : late) {
        CxDebugLog("ConnectionThread::EndAll( ) -- a session has not ended within %lld ms; its "
                   "calls are ended\n",
                   static_cast<long long>(limit.count()));
        thread->m_Launchers.AbortSessions();
    }
    for (ConnectionThread* thread : late)
        thread->wait();
}

void ConnectionThread::Activate(const CxSessionSettings& policy)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // There is one order slot, not a queue: a second Activate before the worker wakes overwrites
    // the first, and only one assignment is taken.
    m_order.policy = policy;
    m_order.user = m_Configuration->DefaultUsername;
    m_order.domain = m_Configuration->DefaultDomain;
    // Wiped first, because the assignment below could release the old buffer with the previous
    // value still in it.
    WipeString(m_order.scrambledInsecurePassword);
    m_order.scrambledInsecurePassword = ScramblePassword(m_Configuration->DefaultInsecurePassword);
    m_order.useDomainInLogon = m_Configuration->AuthenticateByUsernameOnly == 0;
    m_activated = true;
}

void ConnectionThread::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopRequested = true;
}

bool ConnectionThread::IsRunning()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_IsRunning;
}

bool ConnectionThread::IsActive()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_activated || m_busy;
}

void ConnectionThread::Print()
{
    if (!getenv("MORVIK_ENV_ALLOW_DEBUGGING"))
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool active = m_activated || m_busy;
    const bool running = m_IsRunning;
    const int sessionId = m_servedSessionId;
    lock.unlock();
    CxDebugLog("ConnectionThread:Print( )\n");
    CxDebugLog("THREAD FOR ASSIGNMENT %d\n", sessionId);
    CxDebugLog("           m_IsActive  = %s\n", active ? "True" : "False");
    CxDebugLog("           m_IsRunning = %s\n", running ? "True" : "False");
}

bool ConnectionThread::waitForOrder(Order& order)
{
    // Polled once a second: the thread gives the processor up and sleeps
    // until it is activated or asked to stop.
    std::unique_lock<std::mutex> lock(m_mutex);
    // The body runs before the test, so each call sleeps at least once, even when an order is
    // already there. The mutex is free during the sleep, or Activate and Stop would block.
    do {
        lock.unlock();
        yieldCurrentThread();
        sleep(1);
        lock.lock();
    } while (!m_activated && !m_stopRequested);
    if (m_stopRequested)
        return false;
    // Both flags change under one lock, so IsActive never sees a gap between asked and taken.
    m_activated = false;
    m_busy = true;
    order = m_order;
    return true;
}

void ConnectionThread::finishServing()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busy = false;
}

void ConnectionThread::run()
{
    Order order;
    try {
        while (waitForOrder(order)) {
            const bool connected = serve(order);
            finishServing();
            if (connected) {
                const char* target = m_Assignment.m_Hostname.c_str();
                _g_SysLog("INFO: Connection target [%s] Ended", target);
                CxDebugLog("ConnectionThread::run(): Connection Ended [%s]\n", target);
            }
        }
    } catch (...) {
        _g_SysLog("INFO: Connection target [%s] Error (Unknown Exception Caught in ConnectionThread)",
                  m_Assignment.m_Hostname.c_str());
    }
    WipeString(order.scrambledInsecurePassword);
    // The TLS state the sessions' calls left on this thread goes before the
    // thread counts as finished (see AssignmentManagerThread::run).
    OPENSSL_thread_stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    // An exception skips finishServing, and a stop can leave an activation untaken, so both flags
    // are cleared here too; otherwise IsActive would stay true for an ended thread.
    m_IsRunning = false;
    m_activated = false;
    m_busy = false;
}

bool ConnectionThread::serve(const Order& order)
{
    {
        const CxAssignmentQueue::Hold queue;
        // Without a queue the default record is used, whose m_SessionId of -1 leads to the same
        // exit as an empty queue. The hold ends with this block, not with the session.
        m_Assignment = queue ? queue->TakeNextPendingAssignment() : CxAssignment();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A copy under m_mutex for Print, because m_Assignment is written without that lock.
        m_servedSessionId = m_Assignment.m_SessionId;
    }
    if (m_Assignment.m_SessionId == -1) {
        // Another thread took it; this one goes back to waiting.
        CxDebugLog("ConnectionThread::run(): Assignment Already Taken\n");
        return false;
    }
    std::unique_ptr<IRemoteClient> launcher =
        m_Launchers.Create(m_Assignment.m_Protocol, order.policy, order.user, order.domain);
    {
        // The previous session's launcher goes (outside the lock); an end
        // that came meanwhile stops the new one before it connects.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_RemoteClient.swap(launcher);
        if (m_endRequested)
            m_RemoteClient->Stop();
    }
    launcher.reset();
    const std::string& target = m_Assignment.m_Hostname;
    CxDebugLog("ConnectionThread::run(): Got Assignment %s (Protocol=%d)\n", target.c_str(), m_Assignment.m_Protocol);
    if (target.empty() || m_Assignment.m_Address.empty()
        || m_Assignment.m_State == CxAssignmentState::Unavailable) {
        // The take moved the assignment to the queue's active list, so marking it there tells the
        // observers that it failed. Returning false keeps run from logging an end for a session
        // that never began.
        if (const CxAssignmentQueue::Hold queue{})
            queue->SetAssignmentUnavailable(m_Assignment);
        return false;
    }
    connectByProtocol(order);
    return true;
}

void ConnectionThread::connectByProtocol(const Order& order)
{
    const std::string& target = m_Assignment.m_Hostname;
    std::string errorText;
    int errorCode = 0;
    // Codes 1 and 2 go through RDP, 0 and 3 through Lumo, so an assignment left at the default 0
    // uses Lumo. 100 and 101 are only logged, and other codes, such as 4, connect nothing.
    switch (m_Assignment.m_Protocol) {
    case 1:
    case 2:
        CxDebugLog("ConnectionThread::run(): Connecting %s through RDP\n", target.c_str());
        _g_SysLog("INFO: Connection target [%s]", target.c_str());
        _g_SysLog("INFO: Connection protocol [RDP]");
        m_RemoteClient->ConnectRdp(m_Assignment, errorText);
        break;
    case 0:
    case 3:
        CxDebugLog("ConnectionThread::run(): Connecting %s through Lumo\n", target.c_str());
        _g_SysLog("INFO: Connection target [%s]", target.c_str());
        _g_SysLog("INFO: Connection protocol [Lumo]");
        m_RemoteClient->ConnectLumo(m_Assignment, errorText, errorCode, order.scrambledInsecurePassword,
                                    order.useDomainInLogon);
        break;
    case 100:
    case 101:
        CxDebugLog("ConnectionThread::run(): Connection protocol [INVALID]\n");
        _g_SysLog("INFO: Connection target [%s]", target.c_str());
        _g_SysLog("INFO: Connection protocol [INVALID]");
        break;
    default:
        break;
    }
}
