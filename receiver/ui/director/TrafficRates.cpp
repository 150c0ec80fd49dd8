/*
 * Turns the byte and count deltas of one interval into per-second rates, and those rates into
 * display texts.
 */
#include "TrafficRates.h"

#include <limits>

namespace Receiver {

namespace {

// value / seconds truncated to an int, kept within the int range.
int perSecond(std::uint64_t value, double seconds)
{
    // The limit is tested before the cast, since converting a double outside the int range is
    // undefined.
    const double rate = static_cast<double>(value) / seconds;
    if (rate >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rate);
}

} // namespace

TrafficRates TrafficRates::of(const StatsAccumulator& s, double seconds)
{
    TrafficRates rates;
    // Written as a negated test so that NaN is refused along with zero and negatives.
    if (!(seconds > 0.0))
        return rates;
    // 250000 bytes in both directions over 1 s give 2.0.
    rates.megabits = (static_cast<double>(s.receivedDelta) + static_cast<double>(s.sentDelta)) / 125000.0 / seconds;
    rates.updates = perSecond(s.updateDelta, seconds);
    rates.copies = perSecond(s.copyDelta, seconds);
    return rates;
}

QString TrafficRates::bandwidthText(double megabits)
{
    if (megabits >= 1.0)
        return QString::number(megabits, 'f', 2) + QStringLiteral(" Mbits / sec");
    return QString::number(megabits * 1000.0, 'f', 0) + QStringLiteral(" Kbits / sec");
}

QString TrafficRates::updatesText(int updates)
{
    return QString::number(updates) + QStringLiteral(" Updates / sec");
}

} // namespace Receiver
