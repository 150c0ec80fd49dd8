#pragma once

#include "IPlayer.h"

#include <chrono>
#include <functional>
#include <memory>

namespace ZyrAudio {

// A JACK player that lives on a thread of its own: it is made there, its
// operations run there one at a time in the order they come, and it is let go
// there. Each caller waits for its step at most kLimit.
//
// Why: libjack waits without a limit, for its server (opening, activating,
// connecting and closing a client) and for its own process-wide lock, which a
// failed open elsewhere in the process can leave taken for good. The callers
// are the GUI thread (a session's channels coming and going), the sender's Ice
// dispatch threads (the stream operations) and the shutdown, which waits for
// every dispatch: none of them may stay inside libjack.
//
// A step that does not end within the limit gives the player up: it is logged
// at ERROR, the thread finishes that step, lets the player go and ends on its
// own, and every later operation does nothing at once (the channel goes on
// without audio). A player being let go stays whole until its client is
// closed, so that JACK's callbacks never reach a player that is gone.
//
// Threads: the IPlayer operations and destruction from any thread; operations
// that overlap queue behind each other. Ownership: callers share the
// PlayerThread; the player belongs to the thread.
class PlayerThread final : public IPlayer
{
public:
    // How long a caller waits for one step: making the player, an operation,
    // letting it go.
    static constexpr std::chrono::seconds kLimit{5};

    // A thread with a Player on the default device; null when making it took
    // longer than kLimit or failed.
    static std::shared_ptr<PlayerThread> start();
    // Lets the player go on its thread, waiting kLimit at most (not at all once
    // the player was given up).
    ~PlayerThread() override;
    PlayerThread(const PlayerThread&) = delete;
    PlayerThread& operator=(const PlayerThread&) = delete;

    // False also when the player was given up or did not answer in time.
    bool setDevice(AudioDevice device) override;
    void setStreamVolume(double volume) override;
    void openStream(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    void startStream() override;
    // Hands the thread a copy of data.
    void appendToStream(const std::vector<std::uint8_t>& data) override;
    void setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    void pauseStream() override;
    void closeStream() override;


private:
    struct Lane;
    typedef std::function<void(IPlayer&)> Step;

    explicit PlayerThread(std::shared_ptr<Lane> lane);
    // The thread's life: makes the player, runs the steps, lets the player go.
    static void run(const std::shared_ptr<Lane>& lane);
    // Hands step to the thread and waits for it; operation names it in the log.
    void perform(const char* operation, Step step);

    const std::shared_ptr<Lane> m_lane;
};

typedef std::shared_ptr<PlayerThread> PlayerThreadPtr;

} // namespace ZyrAudio
