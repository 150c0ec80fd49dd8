#include "JackAnswers.h"

#include "Logger.h"
#include "PhysicalAudioDeviceSessionIce.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace TestSupport {

namespace {

std::atomic<unsigned> g_refusals{0};

// Questions of the receiver that ran out their bound, and whether the last of
// them may still be running.
std::atomic<unsigned> g_stalls{0};
std::atomic<bool> g_stallPending{false};
const char kStallLine[] = "isSupported: the JACK server did not answer within";

// The name of the helper's own client, and libjack's words when it is turned away.
const char kOwnClient[] = "answerCheck";
const char kOwnRefusal[] = "Cannot open answerCheck";

// libjack's words for a server that took the connection but refused the client.
bool isRefusal(const char* message)
{
    static const char prefix[] = "Cannot open ";
    static const char suffix[] = " client";
    const std::size_t length = std::strlen(message);
    return std::strncmp(message, prefix, sizeof prefix - 1) == 0 && length >= sizeof suffix - 1 &&
           std::strcmp(message + length - (sizeof suffix - 1), suffix) == 0;
}

// Called on any thread that opens a client (the receiver's question threads too).
void onJackError(const char* message)
{
    if (isRefusal(message)) {
        ++g_refusals;
        if (std::strncmp(message, kOwnRefusal, sizeof kOwnRefusal - 1) == 0)
            return; // the helper's own, many while a server stays full
    }
    std::fprintf(stderr, "%s\n", message);
}

// Called under the logger's lock for every line it writes.
void onLogLine(const char* line)
{
    if (std::strstr(line, kStallLine)) {
        ++g_stalls;
        g_stallPending = true;
    }
}

void countRefusals()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        jack_set_error_function(&onJackError);
        g_logger.setLoggerCallback(&onLogLine);
    });
}

unsigned unprovenSoFar()
{
    return g_refusals.load() + g_stalls.load();
}

// Waits until the receiver's question whether there is audio is answered yes:
// the stalled one has ended and a new one found the server answering. False at
// limit: the question never came back. libjack can wedge a process for good (a
// client closed while its notification thread took a lock when another
// client joined the server leaves that lock taken), and nothing run in this
// process then proves anything about audio.
bool waitForTheReceiversAnswer(std::chrono::steady_clock::time_point limit)
{
    while (std::chrono::steady_clock::now() < limit) {
        if (ZyrAudio::PhysicalAudioDeviceSessionIce::isSupported()) {
            g_stallPending = false;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "whileJackAnswers: the receiver's question to the JACK server never came back\n");
    return false;
}

// Waits until a client of the test's own opens on the default server: the
// server answers new clients again. Gives up when no server is there at all,
// or at limit, which only ends a would-be hang.
void waitForAnOpenClient(std::chrono::steady_clock::time_point limit)
{
    while (std::chrono::steady_clock::now() < limit) {
        const unsigned before = g_refusals.load();
        jack_status_t status{};
        if (jack_client_t* client = jack_client_open(kOwnClient, JackNoStartServer, &status)) {
            jack_client_close(client);
            return;
        }
        if (g_refusals.load() == before)
            return; // not turned away: no server to wait for
    }
}

} // namespace

bool whileJackAnswers(const std::function<void()>& attempt, int attempts)
{
    countRefusals();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (int run = 1;; ++run) {
        if (g_stallPending && !waitForTheReceiversAnswer(limit))
            return false;
        const unsigned before = unprovenSoFar();
        attempt();
        if (unprovenSoFar() == before)
            return true;
        if (run == attempts || std::chrono::steady_clock::now() >= limit)
            return false;
        // A stalled question may hold libjack's lock on opening clients: the
        // next run waits for its answer instead, which never blocks.
        if (!g_stallPending)
            waitForAnOpenClient(limit);
    }
}

bool askWhileJackAnswers(const std::function<bool()>& question, int attempts)
{
    bool answer = false;
    return whileJackAnswers([&] { answer = question(); }, attempts) && answer;
}

} // namespace TestSupport
