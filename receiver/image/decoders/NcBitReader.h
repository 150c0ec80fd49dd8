#pragma once

#include <cstddef>
#include <cstdint>

namespace ZyrCodec {

// Reads one NC bit stream: 32-bit big-endian words, most significant bit first,
// through a 32-bit window with one look-ahead word. The reader never touches a
// byte beyond the length it was given: missing bytes read as zero, and
// exhausted() tells when bits beyond the end were consumed. Used by one thread
// (the decoding one); it points into the caller's payload and owns nothing.
class NcBitReader final
{
public:
    void start(const uint8_t* data, size_t length)
    {
        m_data = data;
        m_length = length;
        m_current = word(0);
        m_next = word(1);
        m_window = m_current;
        m_bits = 32;
        m_nextWord = 2;
    }

    // The next 32 bits of the stream, the next one in bit 31.
    uint32_t window() const { return m_window; }

    // Consumes n bits (1 <= n <= 32).
    void consume(int n)
    {
        m_bits -= n;
        if (m_bits <= 0) {
            m_current = m_next;
            m_next = word(m_nextWord++);
            m_bits += 32;
        }
        m_window = m_bits == 32 ? m_current : (m_current << (32 - m_bits)) | (m_next >> m_bits);
    }

    uint32_t bit()
    {
        uint32_t b = m_window >> 31;
        consume(1);
        return b;
    }

    // n bits (1 <= n <= 24) as a number, first bit most significant.
    uint32_t bits(int n)
    {
        uint32_t v = m_window >> (32 - n);
        consume(n);
        return v;
    }

    // Decodes an order-k code. Returns false, consuming nothing, when the code
    // does not fit the 32-bit window (a malformed stream).
    bool orderK(unsigned k, uint32_t& value)
    {
        const uint32_t w = m_window;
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
        const unsigned length = 2 * z + k;
        if (length > 32) {
            return false;
        }
        value = (w << z) >> (32 - (z + k));
        consume(int(length));
        return true;
    }

    // True when more bits were consumed than the stream holds.
    bool exhausted() const
    {
        const uint64_t consumed = uint64_t(m_nextWord - 2) * 32 + uint64_t(32 - m_bits);
        return consumed > uint64_t(m_length) * 8;
    }

private:
    uint32_t word(size_t index) const
    {
        if (index < m_length / 4) {
            const uint8_t* b = m_data + index * 4;
            return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        }
        uint32_t v = 0;
        if (index == m_length / 4) {
            const size_t offset = index * 4;
            for (size_t i = 0; i < 4; ++i) {
                v <<= 8;
                if (offset + i < m_length) {
                    v |= m_data[offset + i];
                }
            }
        }
        return v;
    }

    const uint8_t* m_data = nullptr;
    size_t m_length = 0;
    int m_bits = 32;
    uint32_t m_window = 0;
    uint32_t m_next = 0;
    uint32_t m_current = 0;
    size_t m_nextWord = 2;
};

} // namespace ZyrCodec
