#pragma once

#include <cstdint>
#include <cstring>

namespace ZyrCodec {

// 32-bit two's-complement arithmetic that wraps instead of overflowing, as the
// codecs' streams define it (a malformed stream may drive any sum out of range).
struct Wrap32 final
{
    static int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
    static int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
    static int32_t mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
    static int32_t neg(int32_t a) { return int32_t(0u - uint32_t(a)); }
    // Arithmetic shift left without the undefined behaviour of shifting a negative value.
    static int32_t shl(int32_t a, unsigned n) { return int32_t(uint32_t(a) << n); }
};

// Converts a float to int32 by truncation, saturating where the value is out of
// range (NaN gives 0): table entries of extreme qualities stay defined.
inline int32_t saturatingTrunc(double v)
{
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    if (v <= -2147483648.0) {
        return INT32_MIN;
    }
    return int32_t(v);
}

// The float whose IEEE 754 bit pattern is bits: the codecs' constant tables are
// given bit for bit, so that every build computes with the same values.
inline float fromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace ZyrCodec
