/*
 * Runs the two slow ends of a Player's life on detached threads while the caller waits for a
 * bounded time. For making, thread and caller meet in a Delivery whose mutex settles which of them
 * ends up with the player. For releasing, a promise tells the caller that the reference has been
 * dropped.
 */
#include "PlayerLifetime.h"

#include "Logger.h"
#include "Player.h"

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace ZyrAudio {

namespace {

// Rounds down: a limit of 1500 ms is logged as 1 s.
long long secondsOf(std::chrono::milliseconds limit)
{
    return std::chrono::duration_cast<std::chrono::seconds>(limit).count();
}

IPlayerPtr makeDefaultPlayer()
{
    IPlayerPtr player = std::make_shared<Player>();
    player->setDevice(AudioDeviceDefault);
    return player;
}

// What make()'s thread and its caller share: the player, until one of them takes
// it, and whether the caller has stopped waiting.
struct Delivery
{
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    bool abandoned = false;
    IPlayerPtr player;
};

} // namespace

IPlayerPtr PlayerLifetime::make(std::chrono::milliseconds limit)
{
    // Held by both sides, so the mutex is still there for a thread that finishes after its caller
    // has returned.
    auto delivery = std::make_shared<Delivery>();
    try {
        std::thread([delivery] {
            IPlayerPtr player;
            try {
                player = makeDefaultPlayer();
            } catch (...) {
                ZLOG_ERROR("PlayerLifetime::make: the player could not be made");
            }
            std::unique_lock<std::mutex> lock(delivery->mutex);
            // Set after a failure too, with player null, so the caller wakes at once instead of
            // waiting out the limit.
            delivery->done = true;
            if (!delivery->abandoned) {
                delivery->player = std::move(player);
                delivery->ready.notify_all();
                return;
            }
            lock.unlock();
            player.reset(); // nobody waits for it any more: it goes here
        }).detach();
    } catch (const std::system_error& e) {
        ZLOG_ERROR("PlayerLifetime::make: no thread for the player (" << e.what() << "); audio output is off");
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(delivery->mutex);
    // The predicate also covers a player finished before the wait began. The outcome is decided
    // under the mutex, so a late thread is certain to see abandoned.
    if (!delivery->ready.wait_for(lock, limit, [&] { return delivery->done; })) {
        delivery->abandoned = true;
        ZLOG_ERROR("PlayerLifetime::make: the JACK server did not take the player's client within "
                   << secondsOf(limit) << " s; audio output is off");
        return nullptr;
    }
    return std::move(delivery->player);
}

void PlayerLifetime::release(IPlayerPtr player, std::chrono::milliseconds limit)
{
    if (!player)
        return;
    // Giving up on this future does not block, as the destructor of one from std::async would.
    auto over = std::make_shared<std::promise<void>>();
    std::future<void> released = over->get_future();
    try {
        std::thread([held = std::move(player), over]() mutable {
            held.reset(); // the last holder closes the JACK client here
            over->set_value();
        }).detach();
    } catch (const std::system_error& e) {
        // No thread: the player went with the failed start, on this thread.
        ZLOG_ERROR("PlayerLifetime::release: no thread for the player (" << e.what() << ")");
        return;
    }
    // Ready means that this reference is gone; another holder may still keep the player alive.
    if (released.wait_for(limit) != std::future_status::ready)
        ZLOG_ERROR("PlayerLifetime::release: the JACK server did not let the player's client go within "
                   << secondsOf(limit) << " s; it is closed in the background");
}

} // namespace ZyrAudio
