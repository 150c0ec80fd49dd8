/*
 * Polls a condition 5 ms apart on the steady clock, testing it before the deadline, so even a zero
 * limit can succeed.
 */
#include "WaitUntil.h"

#include <thread>

namespace TestSupport {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace TestSupport
