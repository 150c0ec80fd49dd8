#include "PlayerThread.h"

#include "Logger.h"
#include "Player.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace ZyrAudio {

namespace {

long long limitSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(PlayerThread::kLimit).count();
}

} // namespace

// What the thread and its callers share, under mutex. It outlives the
// PlayerThread while the thread still waits in libjack.
struct PlayerThread::Lane
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Step> steps;    // handed over, not yet begun
    std::uint64_t handed = 0;  // steps handed over so far
    std::uint64_t done = 0;    // steps the thread has finished, in the order handed
    bool made = false;         // the making is over (player set, or null when it failed)
    bool givenUp = false;      // a caller stopped waiting: nothing more runs, the player goes
    bool closing = false;      // the owner let go: the player goes
    bool gone = false;         // the player has been let go; the thread ends
    IPlayerPtr player;         // the thread's player until it lets it go
};

PlayerThread::PlayerThread(std::shared_ptr<Lane> lane) : m_lane(std::move(lane)) {}

std::shared_ptr<PlayerThread> PlayerThread::start()
{
    const std::shared_ptr<PlayerThread> owner(new PlayerThread(std::make_shared<Lane>()));
    Lane& lane = *owner->m_lane;
    std::unique_lock<std::mutex> lock(lane.mutex);
    try {
        std::thread([lane = owner->m_lane] { run(lane); }).detach();
    } catch (const std::system_error& e) {
        lane.givenUp = true; // nothing to let go
        lock.unlock();
        ZLOG_ERROR("PlayerThread::start: no thread for the player (" << e.what() << "); audio output is off");
        return nullptr;
    }
    if (!lane.changed.wait_for(lock, kLimit, [&lane] { return lane.made; })) {
        lane.givenUp = true; // a player made too late is let go on its thread
        lane.changed.notify_all();
        lock.unlock();
        ZLOG_ERROR("PlayerThread::start: the JACK server did not take the player's client within " << limitSeconds()
                                                                                                  << " s; audio output is off");
        return nullptr;
    }
    return lane.player ? owner : nullptr;
}

PlayerThread::~PlayerThread()
{
    std::unique_lock<std::mutex> lock(m_lane->mutex);
    if (m_lane->givenUp)
        return; // the thread lets the player go once libjack lets it
    m_lane->closing = true;
    m_lane->changed.notify_all();
    if (m_lane->changed.wait_for(lock, kLimit, [this] { return m_lane->gone; }))
        return;
    lock.unlock();
    ZLOG_ERROR("PlayerThread::~PlayerThread: the JACK server did not let the player's client go within "
               << limitSeconds() << " s; it is closed in the background");
}

void PlayerThread::run(const std::shared_ptr<Lane>& lane)
{
    IPlayerPtr player;
    try {
        player = std::make_shared<Player>();
        player->setDevice(AudioDeviceDefault);
    } catch (...) {
        ZLOG_ERROR("PlayerThread::start: the player could not be made");
    }
    std::unique_lock<std::mutex> lock(lane->mutex);
    lane->made = true;
    lane->player = player;
    lane->changed.notify_all();
    while (player) {
        lane->changed.wait(lock, [&lane] { return !lane->steps.empty() || lane->givenUp || lane->closing; });
        if (lane->givenUp || lane->closing)
            break;
        Step step = std::move(lane->steps.front());
        lane->steps.pop_front();
        lock.unlock();
        try {
            step(*player);
        } catch (...) {
            ZLOG_ERROR("PlayerThread::run: a player operation failed");
        }
        step = nullptr; // what it holds goes here, not under the lock
        lock.lock();
        ++lane->done;
        lane->changed.notify_all();
    }
    std::deque<Step> left;
    left.swap(lane->steps);
    lane->player.reset();
    lock.unlock();
    left.clear();
    player.reset(); // the last holder closes the JACK client here
    lock.lock();
    lane->gone = true;
    lane->changed.notify_all();
}

void PlayerThread::perform(const char* operation, Step step)
{
    std::unique_lock<std::mutex> lock(m_lane->mutex);
    if (m_lane->givenUp || !m_lane->player)
        return;
    m_lane->steps.push_back(std::move(step));
    const std::uint64_t ticket = ++m_lane->handed;
    m_lane->changed.notify_all();
    if (m_lane->changed.wait_for(lock, kLimit, [&] { return m_lane->done >= ticket || m_lane->givenUp; }))
        return;
    m_lane->givenUp = true;
    m_lane->changed.notify_all();
    lock.unlock();
    ZLOG_ERROR("PlayerThread::" << operation << ": the JACK server did not answer within " << limitSeconds()
                                << " s; audio output is off");
}

bool PlayerThread::setDevice(AudioDevice device)
{
    // Written by the thread, also after a caller stopped waiting for it.
    const auto accepted = std::make_shared<std::atomic<bool>>(false);
    perform("setDevice", [device, accepted](IPlayer& player) { *accepted = player.setDevice(device); });
    return *accepted;
}

void PlayerThread::setStreamVolume(double volume)
{
    perform("setStreamVolume", [volume](IPlayer& player) { player.setStreamVolume(volume); });
}

void PlayerThread::openStream(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec)
{
    perform("openStream", [=](IPlayer& player) { player.openStream(channels, bitsPerSample, samplesPerSec); });
}

void PlayerThread::startStream()
{
    perform("startStream", [](IPlayer& player) { player.startStream(); });
}

void PlayerThread::appendToStream(const std::vector<std::uint8_t>& data)
{
    perform("appendToStream", [data](IPlayer& player) { player.appendToStream(data); });
}

void PlayerThread::setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec)
{
    perform("setStreamFormat",
            [=](IPlayer& player) { player.setStreamFormat(channels, bitsPerSample, samplesPerSec); });
}

void PlayerThread::pauseStream()
{
    perform("pauseStream", [](IPlayer& player) { player.pauseStream(); });
}

void PlayerThread::closeStream()
{
    perform("closeStream", [](IPlayer& player) { player.closeStream(); });
}

} // namespace ZyrAudio
