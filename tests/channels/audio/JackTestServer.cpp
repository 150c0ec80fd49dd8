#include "JackTestServer.h"

#include "ChildProcess.h"

#include "AudioTestSupport.h"
#include "JackAnswers.h"

#include "PhysicalAudioDeviceSessionIce.h"

#include <jack/intclient.h>
#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

namespace AudioTest {

namespace {

std::string findProgram(const std::string& name)
{
    const std::string found = TestSupport::findProgram(name);
    return found.empty() ? "/usr/bin/" + name : found;
}

// A JACK server that ends removes the user's metadata database, shared by the
// clients of every server of the user: those of other test programs, opening at
// that moment, race to make it again and may die of SIGBUS in libdb. The
// servers of the tests leave it in place. The loader splits LD_PRELOAD at blanks,
// which a checkout's path may hold: it names the library alone, found through
// LD_LIBRARY_PATH, which is split at colons only.
std::map<std::string, std::string> serverEnvironment()
{
    const std::filesystem::path library(KEEP_JACK_METADATA_LIBRARY);
    std::string searchPath = library.parent_path().string();
    if (const char* inherited = std::getenv("LD_LIBRARY_PATH"); inherited && *inherited)
        searchPath += std::string(":") + inherited;
    return {{"JACK_NO_AUDIO_RESERVATION", "1"},
            {"JACK_INTERNAL_DIR", JACK_INTERNAL_CLIENTS},
            {"LD_LIBRARY_PATH", searchPath},
            {"LD_PRELOAD", library.filename().string()}};
}

// The last count lines of a program's output.
std::string lastLines(const std::string& text, std::size_t count)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string last;
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        last += lines[i] + "\n";
    return last;
}

// JACK keeps eight places for servers on a machine (its shared-memory registry),
// and one taken by a server killed outright stays taken until a server of the
// same name starts: such leftovers can leave the tests no place at all.
std::string whyTooMany(const std::string& said)
{
    if (said.find("Too many servers already active") == std::string::npos)
        return std::string();
    return "JackTestServer: every JACK server place is taken; with no JACK server running, "
           "removing /dev/shm/jack-shm-registry frees the places of servers that were killed\n";
}

} // namespace

JackTestServer::JackTestServer() : JackTestServer(Options()) {}

JackTestServer::JackTestServer(const Options& options)
{
    static int counter = 0;
    m_name = "tralvic-audio-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    std::vector<std::string> args{"-n", m_name};
    if (options.portMax > 0)
        args.insert(args.end(), {"-p", std::to_string(options.portMax)});
    args.insert(args.end(), {"-r", "-d", "dummy", "-r", "48000", "-p", "1024", "-P",
                             std::to_string(options.playbackPorts)});
    setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    // JACK runs only a few servers per user at once ("Too many servers already
    // active"), other programs' included: a server that ends at once is started
    // again until one is free. A loaded machine may also be slow to bring it up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!m_up && std::chrono::steady_clock::now() < deadline) {
        // A server left behind by a test program that died would keep one of
        // the user's few server places for good: it ends with the test.
        m_process.reset(new TestSupport::ChildProcess(
            findProgram("jackd"), args, serverEnvironment(), m_dir.path(), std::string(), true));
        // A server that turned a client away for its load is up: the question
        // is asked again rather than counted against it.
        m_up = m_process->waitFor(
            [] { return TestSupport::askWhileJackAnswers(&ZyrAudio::PhysicalAudioDeviceSessionIce::isSupported); },
            30000);
        if (!m_up && m_process->isRunning())
            break; // up but not answering: no use starting it again
        if (!m_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    if (!m_up && m_process) {
        const std::string said = m_process->err();
        std::cerr << "JackTestServer: " << m_name << " did not come up; the server said:\n"
                  << lastLines(said, 3) << whyTooMany(said);
    }
}

JackTestServer::~JackTestServer()
{
    shutDown();
}

void JackTestServer::shutDown()
{
    if (m_process && m_process->isRunning()) {
        m_process->signal(SIGCONT); // a paused server must see the signal
        m_process->signal(SIGTERM);
        // Killed outright, a server would keep one of JACK's few server places
        // for good (whyTooMany): it gets all the time a loaded machine may need
        // to end, and only one that never does is killed.
        m_process->waitExit(120000);
    }
    m_up = false;
}

void JackTestServer::pause()
{
    if (!m_process || !m_process->isRunning())
        return;
    m_process->signal(SIGSTOP);
    // The signal takes effect when the server's threads next run, which on a
    // loaded machine may be after another cycle.
    m_process->waitStopped();
}

void JackTestServer::resume()
{
    if (m_process)
        m_process->signal(SIGCONT);
}

void JackTestServer::selectNoServer()
{
    setenv("JACK_DEFAULT_SERVER", ("tralvic-no-server-" + std::to_string(getpid())).c_str(), 1);
}

JackCapture::JackCapture(const std::string& name, const std::vector<std::string>& aliases, std::size_t maxFrames)
    : m_left(maxFrames), m_right(maxFrames)
{
    jack_status_t status;
    m_client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!m_client)
        return;
    for (int i = 0; i < 2; ++i) {
        m_ports[i] = jack_port_register(m_client, ("in_" + std::to_string(i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsInput, 0);
        if (m_ports[i] && i < static_cast<int>(aliases.size()))
            jack_port_set_alias(m_ports[i], aliases[static_cast<std::size_t>(i)].c_str());
    }
    jack_set_process_callback(m_client, &JackCapture::process, this);
    jack_set_xrun_callback(m_client, &JackCapture::xrun, this);
    jack_activate(m_client);
}

JackCapture::~JackCapture()
{
    if (m_client) {
        jack_deactivate(m_client);
        jack_client_close(m_client);
    }
}

std::string JackCapture::portName(int index) const
{
    return m_ports[index] ? jack_port_name(m_ports[index]) : "";
}

int JackCapture::process(std::uint32_t frames, void* self)
{
    JackCapture& capture = *static_cast<JackCapture*>(self);
    const jack_nframes_t cycle = jack_last_frame_time(capture.m_client);
    if (capture.m_cycled && cycle != capture.m_nextCycle)
        ++capture.m_missedCycles;
    capture.m_cycled = true;
    capture.m_nextCycle = cycle + frames;
    capture.m_lastCycle.store(cycle, std::memory_order_release);
    const std::size_t at = capture.m_frames.load(std::memory_order_relaxed);
    const std::size_t n = std::min<std::size_t>(frames, capture.m_left.size() - at);
    const float* in[2] = {static_cast<const float*>(jack_port_get_buffer(capture.m_ports[0], frames)),
                          static_cast<const float*>(jack_port_get_buffer(capture.m_ports[1], frames))};
    std::copy(in[0], in[0] + n, capture.m_left.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy(in[1], in[1] + n, capture.m_right.begin() + static_cast<std::ptrdiff_t>(at));
    capture.m_frames.store(at + n, std::memory_order_release);
    return 0;
}

int JackCapture::xrun(void* self)
{
    ++static_cast<JackCapture*>(self)->m_xruns;
    return 0;
}

bool JackCapture::waitForFrames(std::size_t total) const
{
    return waitUntil([&] { return frames() >= total; });
}

void JackCapture::waitForCycleInFlight() const
{
    // The server's frame time of the cycle it began last, as its shared
    // timer holds it while it is stopped.
    const std::uint64_t begun = jack_last_frame_time(m_client);
    waitUntil([&] { return m_lastCycle.load(std::memory_order_acquire) == begun; });
}

bool JackCapture::waitForPlayed(const Mark& mark) const
{
    return waitUntil([&] {
        const std::size_t end = frames();
        std::size_t last = end;
        for (std::size_t i = end; i-- > mark.frames;)
            if (m_left[i] != 0.0f || m_right[i] != 0.0f) {
                last = i;
                break;
            }
        return last != end && end - last > 4096;
    });
}

std::vector<float> JackCapture::copy(const std::vector<float>& samples) const
{
    const std::size_t n = m_frames.load(std::memory_order_acquire);
    return std::vector<float>(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(n));
}

JackCapture::Take JackCapture::since(const Mark& mark) const
{
    Take take;
    take.xruns = xruns() - mark.xruns;
    const auto from = static_cast<std::ptrdiff_t>(mark.frames);
    const std::vector<float> left = this->left();
    const std::vector<float> right = this->right();
    take.left.assign(left.begin() + std::min(from, static_cast<std::ptrdiff_t>(left.size())), left.end());
    take.right.assign(right.begin() + std::min(from, static_cast<std::ptrdiff_t>(right.size())), right.end());
    return take;
}

std::vector<std::string> JackCapture::connectionsOf(const std::string& port) const
{
    std::vector<std::string> names;
    if (!m_client)
        return names;
    jack_port_t* p = jack_port_by_name(m_client, port.c_str());
    const char** connected = p ? jack_port_get_all_connections(m_client, p) : nullptr;
    for (int i = 0; connected && connected[i]; ++i)
        names.push_back(connected[i]);
    if (connected)
        jack_free(connected);
    return names;
}

testing::AssertionResult JackCapture::waitForConnections(const std::string& port,
                                                        const std::vector<std::string>& names) const
{
    if (waitUntil([&] { return connectionsOf(port) == names; }))
        return testing::AssertionSuccess();
    testing::AssertionResult result = testing::AssertionFailure();
    result << port << " is connected to";
    for (const std::string& name : connectionsOf(port))
        result << " " << name;
    return result;
}

testing::AssertionResult untilACleanRun(const JackCapture& card, const std::function<testing::AssertionResult()>& run,
                                        int runs)
{
    testing::AssertionResult result = testing::AssertionFailure() << "no run";
    for (int i = 0; i < runs; ++i) {
        const unsigned before = card.xruns();
        result = run();
        if (result || card.xruns() == before)
            return result;
        std::cerr << "run " << i + 1 << " spoiled by " << card.xruns() - before << " xruns (" << result.message()
                  << "); playing it again\n";
    }
    return testing::AssertionFailure() << "every one of " << runs << " runs spoiled by xruns; the last: "
                                       << result.message();
}

testing::AssertionResult heardAsSent(const JackCapture::Take& take, const std::vector<float>& left,
                                     const std::vector<float>& right)
{
    testing::AssertionResult heard = heardAsSent(take.left, left, take.xruns);
    if (heard)
        heard = heardAsSent(take.right, right, take.xruns);
    return heard;
}

JackPatchbay::JackPatchbay(const std::string& prefix, const std::string& left, const std::string& right)
{
    jack_status_t status;
    m_client = jack_client_open("patchbay-loader", JackNoStartServer, &status);
    if (!m_client)
        return;
    const std::string init = prefix + "," + left + "," + right;
    const jack_intclient_t handle =
        jack_internal_client_load(m_client, "patchbay", static_cast<jack_options_t>(JackLoadName | JackLoadInit),
                                  &status, "patchbay", init.c_str());
    m_handle = handle;
    m_loaded = handle != 0 && (status & JackFailure) == 0;
}

JackPatchbay::~JackPatchbay()
{
    if (m_loaded)
        jack_internal_client_unload(m_client, static_cast<jack_intclient_t>(m_handle));
    if (m_client)
        jack_client_close(m_client);
}

JackClientWatch::JackClientWatch()
{
    jack_status_t status;
    m_client = jack_client_open("watch", JackNoStartServer, &status);
    if (!m_client)
        return;
    jack_set_client_registration_callback(m_client, &JackClientWatch::onClient, this);
    jack_activate(m_client);
}

JackClientWatch::~JackClientWatch()
{
    if (m_client) {
        jack_deactivate(m_client);
        jack_client_close(m_client);
    }
}

void JackClientWatch::onClient(const char* name, int registered, void* self)
{
    JackClientWatch& watch = *static_cast<JackClientWatch*>(self);
    if (registered && name) {
        std::lock_guard<std::mutex> lock(watch.m_mutex);
        watch.m_names.push_back(name);
    }
}

std::vector<std::string> JackClientWatch::registered(const std::string& prefix) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const std::string& name : m_names)
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    return names;
}

std::vector<std::string> jackPorts()
{
    std::vector<std::string> names;
    jack_status_t status;
    jack_client_t* client = jack_client_open("lister", JackNoStartServer, &status);
    if (!client)
        return names;
    const char** ports = jack_get_ports(client, nullptr, nullptr, 0);
    for (int i = 0; ports && ports[i]; ++i)
        names.push_back(ports[i]);
    if (ports)
        jack_free(ports);
    jack_client_close(client);
    return names;
}

std::string newestPlayerClient()
{
    const std::string prefix = "LumoAudio_" + std::to_string(getpid()) + "-";
    std::string newest;
    int highest = 0;
    for (const std::string& port : jackPorts()) {
        const std::string::size_type colon = port.find(':');
        if (port.compare(0, prefix.size(), prefix) != 0 || colon == std::string::npos)
            continue;
        const int n = std::stoi(port.substr(prefix.size(), colon - prefix.size()));
        if (n > highest) {
            highest = n;
            newest = port.substr(0, colon);
        }
    }
    return newest;
}

} // namespace AudioTest
