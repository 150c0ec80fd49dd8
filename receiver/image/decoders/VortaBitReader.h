#pragma once

#include <cstddef>
#include <cstdint>

namespace ZyrCodec {

// Reads the Vorta bit stream byte by byte, most significant bit first, with
// its two unary-prefixed codes. Bounded by the length it is given: a byte
// beyond the end reads as zero and marks the reader failed, as does a code
// whose suffix would exceed 25 bits. Used by the decoding thread only; it
// points into the caller's payload and owns nothing.
class VortaBitReader final
{
public:
    static constexpr unsigned kMaxBits = 25;

    void start(const uint8_t* data, size_t length)
    {
        m_data = data;
        m_end = data + length;
        m_buffer = 0;
        m_count = 32;
        m_failed = false;
    }

    uint32_t bit()
    {
        while (m_count >= 32) {
            fetch();
        }
        const uint32_t b = m_buffer >> 31;
        m_buffer <<= 1;
        ++m_count;
        return b;
    }

    // n bits (0 <= n <= 25) as a number, first bit most significant.
    uint32_t bits(unsigned n)
    {
        if (n == 0) {
            return 0;
        }
        while (m_count + n > 32) {
            fetch();
        }
        const uint32_t v = m_buffer >> (32 - n);
        m_buffer <<= n;
        m_count += n;
        return v;
    }

    uint32_t decode_0(unsigned k)
    {
        uint32_t v = 0;
        while (bit() == 1) {
            v += 1u << k;
            if (++k > kMaxBits) {
                m_failed = true;
                return 0;
            }
        }
        return v + bits(k);
    }

    uint32_t decode_1(unsigned k)
    {
        uint32_t v = 0;
        unsigned n = 0;
        while (bit() == 1) {
            v += 1u << k;
            if (n & 1) {
                if (++k > kMaxBits) {
                    m_failed = true;
                    return 0;
                }
            }
            n = n < 5 ? n + 1 : 5;
        }
        return v + bits(k);
    }

    // True after a read beyond the end or an oversized code.
    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }

private:
    void fetch()
    {
        m_count -= 8;
        if (m_data < m_end) {
            m_buffer |= uint32_t(*m_data++) << m_count;
        } else {
            m_failed = true;
        }
    }

    const uint8_t* m_data = nullptr;
    const uint8_t* m_end = nullptr;
    uint32_t m_buffer = 0;
    uint32_t m_count = 32;
    bool m_failed = false;
};

} // namespace ZyrCodec
