#pragma once

#include <cstddef>
#include <cstdint>

namespace ZyrCodec {

// Reads one NC bit stream: 32-bit big-endian words, most significant bit first,
// through a 32-bit window with one look-ahead word. The reader never touches a
// byte beyond the length it was given: missing bytes read as zero, and
// exhausted() tells when bits beyond the end were consumed (the decoders check
// it after every block, so the word index never runs far past the end). Used
// by one thread (the decoding one); it points into the caller's payload and
// owns nothing.
class NcBitReader final
{
public:
    // A stream of length bytes at data (lengths above 2^31 - 1 are cut there).
    void start(const uint8_t* stream, size_t size)
    {
        data = stream;
        length = int32_t(size > size_t(INT32_MAX) ? size_t(INT32_MAX) : size);
        current = word(0);
        next = word(1);
        window = current;
        bits = 32;
        nextWord = 2;
    }

    // The next 32 bits of the stream, the next one in bit 31.
    uint32_t peek() const { return window; }

    // Consumes n bits (1 <= n <= 32).
    void consume(int n)
    {
        bits -= n;
        if (bits <= 0) {
            current = next;
            next = word(nextWord++);
            bits += 32;
        }
        window = bits == 32 ? current : (current << (32 - bits)) | (next >> bits);
    }

    uint32_t bit()
    {
        uint32_t b = window >> 31;
        consume(1);
        return b;
    }

    // n bits (1 <= n <= 24) as a number, first bit most significant.
    uint32_t getBits(int n)
    {
        uint32_t v = window >> (32 - n);
        consume(n);
        return v;
    }

    // Decodes an order-k code. Returns false, consuming nothing, when the code
    // does not fit the 32-bit window (a malformed stream).
    bool orderK(unsigned k, uint32_t& value)
    {
        const uint32_t w = window;
        if (w & 0x80000000u) {
            if (k >= 32) {
                return false;
            }
            value = k == 0 ? 0 : (w << 1) >> (32 - k);
            consume(int(k) + 1);
            return true;
        }
        if (w == 0) {
            return false;
        }
        const unsigned z = unsigned(__builtin_clz(w));
        const unsigned codeLength = 2 * z + k;
        if (codeLength > 32) {
            return false;
        }
        value = (w << z) >> (32 - (z + k));
        consume(int(codeLength));
        return true;
    }

    // True when more bits were consumed than the stream holds.
    bool exhausted() const
    {
        const int64_t consumed = int64_t(nextWord - 2) * 32 + int64_t(32 - bits);
        return consumed > int64_t(length) * 8;
    }

private:
    uint32_t word(int32_t index) const
    {
        if (index < length / 4) {
            const uint8_t* b = data + size_t(index) * 4;
            return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        }
        uint32_t v = 0;
        if (index == length / 4) {
            const int32_t offset = index * 4;
            for (int32_t i = 0; i < 4; ++i) {
                v <<= 8;
                if (offset + i < length) {
                    v |= data[offset + i];
                }
            }
        }
        return v;
    }

    int32_t bits = 32;       // bits of current not yet consumed (1 to 32)
    uint32_t window = 0;     // the next 32 bits
    uint32_t next = 0;       // the word after current
    uint32_t current = 0;    // the word holding the next bit
    int32_t nextWord = 2;    // index of the word after next
    int32_t length = 0;      // bytes of the stream
    const uint8_t* data = nullptr;
};

} // namespace ZyrCodec
