#pragma once

#include <chrono>
#include <functional>

namespace TestSupport {

// Looks at condition every few milliseconds until it holds (true) or the
// limit has passed (false): for an event a test cannot be told of directly.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

} // namespace TestSupport
