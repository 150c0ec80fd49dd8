/*
 * Builds bit streams for the decoder tests. Every writer ends in bit(), the only place that
 * appends a byte, so codes follow each other without alignment. Padding goes into copies, which
 * ncPayload frames behind a 16-byte header.
 */
#include "BitWriter.h"

namespace DecoderTests {

void BitWriter::bit(uint32_t b)
{
    if (m_bits % 8 == 0) {
        m_bytes.push_back(0);
    }
    if (b & 1) {
        m_bytes.back() |= uint8_t(0x80u >> (m_bits % 8));
    }
    ++m_bits;
}

void BitWriter::bits(uint64_t value, unsigned n)
{
    for (unsigned i = n; i > 0; --i) {
        bit(uint32_t(value >> (i - 1)) & 1);
    }
}

void BitWriter::text(const std::string& digits)
{
    for (char c : digits) {
        if (c == '0' || c == '1') {
            bit(uint32_t(c - '0'));
        }
    }
}

void BitWriter::orderK(unsigned k, uint32_t v)
{
    if (uint64_t(v) < (uint64_t(1) << k)) {
        bit(1);
        bits(v, k);
        return;
    }
    // n becomes the bit length of v, here above k, so n - k cannot wrap. The top bit of v ends the
    // zeros: v = 5, k = 0 gives 000, then 101.
    unsigned n = 0;
    while (n < 32 && (uint64_t(v) >> n) != 0) {
        ++n;
    }
    bits(0, n - k);
    bits(v, n);
}

void BitWriter::code0(unsigned k, uint32_t v)
{
    // With k = 2, v = 5 gives 1, 0, then the remaining 1 in three bits.
    while (v >= (1u << k)) {
        v -= 1u << k;
        ++k;
        bit(1);
    }
    bit(0);
    bits(v, k);
}

void BitWriter::code1(unsigned k, uint32_t v)
{
    unsigned n = 0;
    while (v >= (1u << k)) {
        v -= 1u << k;
        bit(1);
        // k grows after the second and fourth 1, then after each from the sixth on.
        if (n & 1) {
            ++k;
        }
        n = n < 5 ? n + 1 : 5;
    }
    bit(0);
    bits(v, k);
}

std::vector<uint8_t> BitWriter::words() const
{
    std::vector<uint8_t> out = m_bytes;
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
    return out;
}

namespace {

void putInt32(std::vector<uint8_t>& out, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out[offset + size_t(i)] = uint8_t(v >> (8 * i));
    }
}

void putStream(std::vector<uint8_t>& out, const BitWriter& stream)
{
    const std::vector<uint8_t> bytes = stream.words();
    // The size is already a multiple of 4, so this adds four zero bytes that the header lengths
    // leave out.
    const size_t padded = (bytes.size() + 7) & ~size_t(3);
    const size_t at = out.size();
    out.resize(at + padded, 0);
    std::copy(bytes.begin(), bytes.end(), out.begin() + long(at));
}

} // namespace

std::vector<uint8_t> ncPayload(const BitWriter& block, const BitWriter& coefficient,
                               const BitWriter& run)
{
    std::vector<uint8_t> out(16, 0);
    putInt32(out, 0, uint32_t(block.words().size()));
    putInt32(out, 4, uint32_t(coefficient.words().size()));
    putInt32(out, 8, uint32_t(run.words().size()));
    putStream(out, coefficient);
    putStream(out, block);
    putStream(out, run);
    return out;
}

} // namespace DecoderTests
