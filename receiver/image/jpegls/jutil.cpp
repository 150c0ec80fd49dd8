/*
 * Small helpers the codec leans on: messages formatted for the callback, zeroed memory whose
 * failure is recorded in the handle, range checks and integer logarithms.
 */
#include "jutil.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void jprintf(JlsHandle* h, const char* format, ...)
{
    if (!h || !h->messageCB)
        return;
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    h->messageCB(h->messageUser, text);
}

void* jalloc(JlsHandle* h, size_t bytes)
{
    // A request for 0 bytes still allocates one, so a null result can only mean failure.
    void* p = std::calloc(1, bytes ? bytes : 1);
    if (!p) {
        jprintf(h, "memory allocation of %zu bytes failed!", bytes);
        h->error = 1;
    }
    return p;
}

int jInRange(JlsHandle* h, const char* name, int64_t value, int64_t lo, int64_t hi)
{
    if (value >= lo && value <= hi)
        return 1;
    jprintf(h, "error : %s = %" PRId64 " out of range [%" PRId64 ",%" PRId64 "]", name, value, lo, hi);
    return 0;
}

int log2ceil(uint32_t v)
{
    int r = 0;
    // The 64-bit shift lets r reach 32 for v above 2^31; 5 gives 3, 0 gives 0.
    while (r < 32 && (uint64_t(1) << r) < v)
        ++r;
    return r;
}

int log2floor(uint32_t v)
{
    int r = 0;
    while (v > 1) {
        v >>= 1;
        ++r;
    }
    return r;
}

uint16_t endianSwap16b(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}
