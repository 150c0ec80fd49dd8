#pragma once

#include "StatsAccumulator.h"

#include <QString>

#include <cstdint>

namespace Receiver {

// The rates of one statistics interval and their texts.
struct TrafficRates
{
    double megabits = 0.0; // (received + sent) bytes / 125000 per second
    int updates = 0;       // frame-buffer updates per second, truncated
    int copies = 0;        // copy rectangles per second, truncated

    // The rates of the deltas in s over seconds; all 0 for an interval that is not
    // above 0 (a clock that did not move).
    static TrafficRates of(const StatsAccumulator& s, double seconds);
    // "2.00 Mbits / sec" from 1.0 up, else "500 Kbits / sec".
    static QString bandwidthText(double megabits);
    // "20 Updates / sec".
    static QString updatesText(int updates);
    // A session counter as a running total; a negative reading counts as 0.
    static std::uint64_t total(std::int64_t counter) { return counter < 0 ? 0 : static_cast<std::uint64_t>(counter); }
};

} // namespace Receiver
