#pragma once

#include <cstddef>

namespace TestSupport {

// Whether every whole page of [bytes, bytes + length) is in memory. Reads none
// of it: the memory may be fresh from malloc, never written.
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::access(none, 1)]]
#endif
bool pagesResident(const void* bytes, std::size_t length);

} // namespace TestSupport
