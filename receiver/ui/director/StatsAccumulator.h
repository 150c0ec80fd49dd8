#pragma once

#include <cstdint>

namespace Receiver {

// One session's last traffic and update readings and the changes of the last
// interval, for the statistics. GUI thread; the director owns one per session.
struct StatsAccumulator
{
    std::uint64_t sentDelta = 0;
    std::uint64_t receivedDelta = 0;
    std::uint64_t lastSent = 0;
    std::uint64_t lastReceived = 0;
    std::uint64_t copyDelta = 0;
    std::uint64_t lastCopies = 0;
    std::uint64_t updateDelta = 0;
    std::uint64_t lastUpdates = 0;
    std::uint64_t byteDelta = 0;
    std::uint64_t lastBytes = 0;

    // The change of a running total since last, 0 when it went back; last becomes total.
    static std::uint64_t advance(std::uint64_t total, std::uint64_t& last)
    {
        const std::uint64_t delta = total < last ? 0 : total - last;
        last = total;
        return delta;
    }
};

} // namespace Receiver
