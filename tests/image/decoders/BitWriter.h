#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DecoderTests {

// Writes a bit stream most significant bit first, with the codes of both
// codecs: the NC order-k code and the Vorta decode_0 / decode_1 codes.
class BitWriter
{
public:
    void bit(uint32_t b);
    // value in n bits (0 <= n <= 32), first bit most significant.
    void bits(uint64_t value, unsigned n);
    // A text of '0' and '1' characters; anything else (spaces, '|') is ignored.
    void text(const std::string& digits);

    // NC order-k code of v.
    void orderK(unsigned k, uint32_t v);
    // Vorta codes of v with suffix length k.
    void code0(unsigned k, uint32_t v);
    void code1(unsigned k, uint32_t v);

    size_t bitCount() const { return m_bits; }
    // The bytes written, the last one padded with zero bits.
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    // The bytes padded with zero bytes to a multiple of 4.
    std::vector<uint8_t> words() const;

private:
    std::vector<uint8_t> m_bytes;
    size_t m_bits = 0;
};

// Assembles an NC payload from its three streams (lengths in bytes as the
// sender frames them, each stream padded to its place).
std::vector<uint8_t> ncPayload(const BitWriter& block, const BitWriter& coefficient,
                               const BitWriter& run);

} // namespace DecoderTests
