#pragma once

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace AudioTest {

// A dummy JACK server of the test's own (48 kHz, periods of 1024 frames), so
// that ports, aliases and a shutdown touch no other test. Construction starts
// it, points JACK_DEFAULT_SERVER at it and waits until a client can open.
class JackTestServer final
{
public:
    struct Options
    {
        int playbackPorts = 2; // the dummy driver's system:playback_N
        int portMax = 0;       // the server's port limit; 0 for its default
    };

    JackTestServer();
    explicit JackTestServer(const Options& options);
    ~JackTestServer();
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    bool isUp() const { return m_up; }
    const std::string& name() const { return m_name; }
    // Ends the server as a user would (SIGTERM) and waits for it.
    void shutDown();
    // Stops the server where it is (SIGSTOP): it keeps its clients and answers
    // none of them, as one wedged does, until resume(). Returns once it has
    // stopped; a cycle it began before may still be running in its clients
    // (JackCapture::waitForCycleInFlight).
    void pause();
    void resume();

    // Points JACK_DEFAULT_SERVER at a server that does not exist.
    static void selectNoServer();

private:
    std::string m_name;
    TestSupport::TempDir m_dir;
    std::unique_ptr<TestSupport::ChildProcess> m_process;
    bool m_up = false;
};

// A JACK client of the test's own with two input ports that records what
// reaches them, as a sound card would play it. The ports may carry aliases (the
// names a player looks for). Recording happens in the process callback into
// storage made up front; copies are read from the test's thread.
class JackCapture final
{
public:
    JackCapture(const std::string& name, const std::vector<std::string>& aliases = {},
                std::size_t maxFrames = 48000 * 60);
    ~JackCapture();
    JackCapture(const JackCapture&) = delete;
    JackCapture& operator=(const JackCapture&) = delete;

    bool isOpen() const { return m_client != nullptr; }
    std::string portName(int index) const;
    std::size_t frames() const { return m_frames.load(); }
    // Waits until the card has recorded `total` frames since it opened.
    bool waitForFrames(std::size_t total) const;
    // With the server paused: waits until the last cycle the server began has
    // reached the card, and so every client that feeds it; after that no
    // client of the server plays until it resumes. A cycle the server began
    // but never handed to its clients ends the wait at its bound instead.
    void waitForCycleInFlight() const;
    // Cycles the server reported late (xruns) or the card missed while it
    // listened: a cycle's samples may then be missing from the recording. A
    // missed cycle counts when the card's next one starts, so a run that ends
    // with waitForPlayed has all of its own counted.
    unsigned xruns() const { return m_xruns.load() + m_missedCycles.load(); }
    std::vector<float> left() const { return copy(m_left); }
    std::vector<float> right() const { return copy(m_right); }

    // What the card recorded from a mark on, with the xruns since.
    struct Take
    {
        std::vector<float> left, right;
        unsigned xruns = 0;
    };
    struct Mark
    {
        std::size_t frames = 0;
        unsigned xruns = 0;
    };
    Mark mark() const { return Mark{frames(), xruns()}; }
    Take since(const Mark& mark) const;
    // Waits until the card has heard sound since mark and then four cycles
    // (4096 frames) of silence: what a player queued has played.
    bool waitForPlayed(const Mark& mark) const;
    // The full names of the ports connected to port (any client's).
    std::vector<std::string> connectionsOf(const std::string& port) const;
    // Waits until the ports connected to port are names: the server may show
    // a new connection to other clients only from its next cycle on.
    testing::AssertionResult waitForConnections(const std::string& port, const std::vector<std::string>& names) const;

private:
    static int process(std::uint32_t frames, void* self);
    static int xrun(void* self);
    std::vector<float> copy(const std::vector<float>& samples) const;

    jack_client_t* m_client = nullptr;
    jack_port_t* m_ports[2] = {nullptr, nullptr};
    std::vector<float> m_left;
    std::vector<float> m_right;
    std::atomic<std::size_t> m_frames{0};
    std::atomic<unsigned> m_xruns{0};
    std::atomic<unsigned> m_missedCycles{0};
    bool m_cycled = false;         // process callback only
    std::uint32_t m_nextCycle = 0; // process callback only: the frame time the next cycle should start at
    static constexpr std::uint64_t kNoCycle = ~std::uint64_t(0);
    std::atomic<std::uint64_t> m_lastCycle{kNoCycle}; // the frame time the last cycle recorded started at
};

// The tests' patchbay loaded into the current server for its lifetime: it
// connects the "Left" and "Right" ports of every client whose name begins with
// prefix to left and right the moment the client is activated.
class JackPatchbay final
{
public:
    JackPatchbay(const std::string& prefix, const std::string& left, const std::string& right);
    ~JackPatchbay();
    JackPatchbay(const JackPatchbay&) = delete;
    JackPatchbay& operator=(const JackPatchbay&) = delete;

    bool isLoaded() const { return m_loaded; }

private:
    jack_client_t* m_client = nullptr;
    std::uint64_t m_handle = 0;
    bool m_loaded = false;
};

// Plays run again while it fails and the card counted xruns during it (a run
// the server spoiled proves nothing), at most runs times; a failed run without
// xruns fails at once. The result of the last run.
testing::AssertionResult untilACleanRun(const JackCapture& card, const std::function<testing::AssertionResult()>& run,
                                        int runs = 10);

// Whether a take holds what was sent on each side, as heardAsSent judges it.
testing::AssertionResult heardAsSent(const JackCapture::Take& take, const std::vector<float>& left,
                                     const std::vector<float>& right);

// Watches the clients the current server registers, from its construction on.
class JackClientWatch final
{
public:
    JackClientWatch();
    ~JackClientWatch();
    JackClientWatch(const JackClientWatch&) = delete;
    JackClientWatch& operator=(const JackClientWatch&) = delete;

    bool isOpen() const { return m_client != nullptr; }
    // The names of the clients registered so far that begin with prefix.
    std::vector<std::string> registered(const std::string& prefix) const;

private:
    static void onClient(const char* name, int registered, void* self);

    jack_client_t* m_client = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_names;
};

// The full names of every port the current server has.
std::vector<std::string> jackPorts();

// The JACK client of this process's newest player ("" when none has one): a
// player's client is "LumoAudio_<pid>-<n>", the newest the highest n among
// those with ports on the current server.
std::string newestPlayerClient();

} // namespace AudioTest
