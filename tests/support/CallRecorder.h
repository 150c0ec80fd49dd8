#pragma once

#include <Ice/Connection.h>
#include <Ice/Object.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// A servant for any operation: records each call in order, with the thread it
// ran on and the connection it came on, and answers with an empty reply. The
// operation named `held` waits (up to the patience) until release(), keeping
// its dispatch thread, so that later calls queue behind it.
// Threads: Ice dispatch threads call ice_invoke; the test's thread the rest.
class CallRecorder final : public Ice::Blobject
{
public:
    explicit CallRecorder(std::string held = "hold");

    bool ice_invoke(const std::vector<Ice::Byte>& in, std::vector<Ice::Byte>& out,
                    const Ice::Current& current) override;

    // Lets the held call (and any later one) go on.
    void release();
    // Each waits up to the patience; false when the event did not come.
    bool waitHeld();
    bool waitFor(const std::string& operation);
    bool waitCount(std::size_t count);

    std::vector<std::string> operations();
    std::vector<std::thread::id> threads();
    // The connection of the last call.
    Ice::ConnectionPtr connection();

    // How long a wait lasts at most: generous, for a loaded machine.
    static constexpr int kPatienceSeconds = 20;

private:
    const std::string m_held;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_operations;
    std::vector<std::thread::id> m_threads;
    Ice::ConnectionPtr m_connection;
    bool m_holding = false;
    bool m_released = false;
};
typedef IceUtil::Handle<CallRecorder> CallRecorderPtr;

} // namespace TestSupport
