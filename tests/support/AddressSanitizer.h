#pragma once

namespace TestSupport {

// True in the address sanitizer's build. Its allocator replaces the C
// library's: it keeps freed blocks in quarantine (256 MB of them by default)
// and hands out fresh memory, so a test of the C library's heaps, or of how
// much memory a process holds, has nothing to measure there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

} // namespace TestSupport
