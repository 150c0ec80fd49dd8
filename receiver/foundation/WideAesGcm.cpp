/*
 * Encrypts, decrypts and authenticates messages with AES-GCM, working on up to sixteen 16-byte
 * blocks at a time in 512-bit registers. setKey expands the AES key and precomputes sixteen powers
 * of the hash key. Each message then begins with start, passes its additional data through
 * authenticate and its text through encrypt or decrypt in pieces, and ends with finish. seal and
 * open run that sequence for a whole message, open checking the tag before it writes any text. The
 * running hash, counter and partial block live in the object, so it handles one message at a time.
 */
#include "WideAesGcm.h"

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <string.h> // explicit_bzero

// Every function that touches the wide registers is built for the instructions
// it needs; available() is checked before any of them runs.
#define WIDE_GCM_TARGET                                                                            \
    __attribute__((target("aes,pclmul,avx2,avx512f,avx512bw,avx512vl,vaes,vpclmulqdq")))

namespace Receiver {

namespace {

// GHASH works on blocks with their bytes reversed: then bit 127 - i of a
// 128-bit value is the coefficient of x^i, and a carry-less multiply of two
// such values gives their product one bit short of a 256-bit value. The hash
// key's powers are kept multiplied by x^-1 (a shift left by one, reduced), which
// makes up for that bit, so a product needs no shift before its reduction.

WIDE_GCM_TARGET inline __m128i reverseBytes(__m128i v)
{
    // _mm_set_epi8 lists the highest byte first, so byte 15 of the result comes from byte 0 of the
    // source: the first byte in memory becomes the most significant.
    return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// The same 128 bits in every lane (the zeroing form: g++ 12 warns of the other's
// deliberately undefined start).
WIDE_GCM_TARGET inline __m512i fourTimes(__m128i v)
{
    return _mm512_maskz_broadcast_i32x4(0xFFFF, v);
}

WIDE_GCM_TARGET inline __m512i reverseBytesEach(__m512i v)
{
    // The byte shuffle cannot cross a 128-bit lane, so the order is repeated per lane; the four
    // blocks keep their places.
    const __m512i order =
        fourTimes(_mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    return _mm512_shuffle_epi8(v, order);
}

// x^128 + x^7 + x^2 + x + 1 folded from the low end: 0xC2 << 56 in one word.
WIDE_GCM_TARGET inline __m128i reduce(__m128i low, __m128i high)
{
    const __m128i fold = _mm_set_epi64x(0, static_cast<long long>(0xC200000000000000ULL));
    // Each step multiplies the lower 64-bit word by the constant and swaps the two words (0x4E),
    // which moves that word's contribution upwards. Two steps fold all 128 low bits, and what
    // remains lines up with high.
    __m128i step = _mm_clmulepi64_si128(low, fold, 0x00);
    low = _mm_xor_si128(_mm_shuffle_epi32(low, 0x4E), step);
    step = _mm_clmulepi64_si128(low, fold, 0x00);
    low = _mm_xor_si128(_mm_shuffle_epi32(low, 0x4E), step);
    return _mm_xor_si128(high, low);
}

// a * b, b in the multiply form (times x^-1).
WIDE_GCM_TARGET inline __m128i multiply(__m128i a, __m128i b)
{
    const __m128i low = _mm_clmulepi64_si128(a, b, 0x00);
    const __m128i high = _mm_clmulepi64_si128(a, b, 0x11);
    // The cross products of the 64-bit halves sit 64 bits up, so their lower half belongs to the
    // top of low and their upper half to the bottom of high. Addition is XOR, so there are no
    // carries.
    const __m128i middle =
        _mm_xor_si128(_mm_clmulepi64_si128(a, b, 0x01), _mm_clmulepi64_si128(a, b, 0x10));
    return reduce(_mm_xor_si128(low, _mm_slli_si128(middle, 8)),
                  _mm_xor_si128(high, _mm_srli_si128(middle, 8)));
}

// v * x^-1: a shift left by one, x^-1 = x^127 + x^6 + x + 1 where a bit falls out.
WIDE_GCM_TARGET inline __m128i timesInverseX(__m128i v)
{
    // The 64-bit shift loses bit 63 of each word. The lower word's bit is put back as bit 0 of the
    // upper word; the upper word's is dealt with through topSet.
    const __m128i carries = _mm_srli_epi64(v, 63);
    __m128i shifted = _mm_or_si128(_mm_slli_epi64(v, 1), _mm_slli_si128(carries, 8));
    // Spreads the top bit into a full mask, so there is no branch on key-derived data. With only
    // bit 127 set (the value 1), the shift leaves 0 and the result is the constant, x^-1 itself.
    const __m128i topSet = _mm_srai_epi32(_mm_shuffle_epi32(v, 0xFF), 31);
    const __m128i inverseX = _mm_set_epi64x(static_cast<long long>(0xC200000000000000ULL), 1);
    return _mm_xor_si128(shifted, _mm_and_si128(topSet, inverseX));
}

WIDE_GCM_TARGET inline __m128i foldLanes(__m512i v)
{
    // Reduction is linear, so the four lanes can be added first and reduced once together.
    const __m256i half = _mm256_xor_si256(_mm512_maskz_extracti64x4_epi64(0xFF, v, 0),
                                          _mm512_maskz_extracti64x4_epi64(0xFF, v, 1));
    return _mm_xor_si128(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
}

// The products of four blocks with four powers, added into low/middle/high.
WIDE_GCM_TARGET inline void multiplyAdd(__m512i blocks, __m512i powers, __m512i& low,
                                        __m512i& middle, __m512i& high)
{
    low = _mm512_xor_si512(low, _mm512_clmulepi64_epi128(blocks, powers, 0x00));
    high = _mm512_xor_si512(high, _mm512_clmulepi64_epi128(blocks, powers, 0x11));
    middle = _mm512_xor_si512(middle, _mm512_clmulepi64_epi128(blocks, powers, 0x01));
    middle = _mm512_xor_si512(middle, _mm512_clmulepi64_epi128(blocks, powers, 0x10));
}

WIDE_GCM_TARGET inline __m128i reduceLanes(__m512i low, __m512i middle, __m512i high)
{
    low = _mm512_xor_si512(low, _mm512_bslli_epi128(middle, 8));
    high = _mm512_xor_si512(high, _mm512_bsrli_epi128(middle, 8));
    return reduce(foldLanes(low), foldLanes(high));
}

WIDE_GCM_TARGET inline __m128i expandStep(__m128i key, __m128i word)
{
    // Three shift-and-XOR steps turn the words k0, k1, k2, k3 into k0, k0^k1, k0^k1^k2 and
    // k0^k1^k2^k3, the chaining of the AES key schedule. The caller passes word with the same 32
    // bits in all four positions.
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    return _mm_xor_si128(key, word);
}

// Rcon is a template parameter because the instruction takes it as an immediate. The 0xFF shuffle
// spreads the top result word: the key's last word substituted, rotated and combined with Rcon.
template <int Rcon>
WIDE_GCM_TARGET inline __m128i nextKey128(__m128i key)
{
    return expandStep(key, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(key, Rcon), 0xFF));
}

WIDE_GCM_TARGET void expand128(const unsigned char* key, __m128i* out)
{
    out[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    out[1] = nextKey128<0x01>(out[0]);
    out[2] = nextKey128<0x02>(out[1]);
    out[3] = nextKey128<0x04>(out[2]);
    out[4] = nextKey128<0x08>(out[3]);
    out[5] = nextKey128<0x10>(out[4]);
    out[6] = nextKey128<0x20>(out[5]);
    out[7] = nextKey128<0x40>(out[6]);
    out[8] = nextKey128<0x80>(out[7]);
    out[9] = nextKey128<0x1B>(out[8]);
    out[10] = nextKey128<0x36>(out[9]);
}

// The two round keys that follow keys `two` back and `one` back, for AES-256.
template <int Rcon>
WIDE_GCM_TARGET inline void nextKeys256(const __m128i* in, __m128i* out, bool both)
{
    out[0] = expandStep(in[0], _mm_shuffle_epi32(_mm_aeskeygenassist_si128(in[1], Rcon), 0xFF));
    // The second key of a pair uses the substituted word without rotation or constant, hence 0xAA.
    // It is derived from out[0], so it must come after it.
    if (both)
        out[1] =
            expandStep(in[1], _mm_shuffle_epi32(_mm_aeskeygenassist_si128(out[0], 0x00), 0xAA));
}

WIDE_GCM_TARGET void expand256(const unsigned char* key, __m128i* out)
{
    out[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    out[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
    nextKeys256<0x01>(out + 0, out + 2, true);
    nextKeys256<0x02>(out + 2, out + 4, true);
    nextKeys256<0x04>(out + 4, out + 6, true);
    nextKeys256<0x08>(out + 6, out + 8, true);
    nextKeys256<0x10>(out + 8, out + 10, true);
    nextKeys256<0x20>(out + 10, out + 12, true);
    // AES-256 has 15 round keys, and this call fills the last, slot 14. Asking for both would
    // write slot 15, past the end of setKey's array.
    nextKeys256<0x40>(out + 12, out + 14, false);
}

WIDE_GCM_TARGET inline __m128i loadBlock(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

WIDE_GCM_TARGET inline void storeBlock(unsigned char* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

WIDE_GCM_TARGET inline __m512i keyAt(const unsigned char (*keys)[64], int round)
{
    // An aligned load: the round-key rows must lie on 64-byte boundaries or it faults, so the
    // object's alignment has to be kept wherever it is allocated.
    return _mm512_load_si512(keys[round]);
}

// Sixteen counter blocks (four registers) through the rounds.
WIDE_GCM_TARGET inline void encryptFour(const unsigned char (*keys)[64], int rounds, __m512i& a,
                                        __m512i& b, __m512i& c, __m512i& d)
{
    const __m512i first = keyAt(keys, 0);
    a = _mm512_xor_si512(a, first);
    b = _mm512_xor_si512(b, first);
    c = _mm512_xor_si512(c, first);
    d = _mm512_xor_si512(d, first);
    // The four registers do not depend on each other, so the processor can overlap their rounds
    // instead of waiting for each result.
    for (int round = 1; round < rounds; ++round) {
        const __m512i key = keyAt(keys, round);
        a = _mm512_aesenc_epi128(a, key);
        b = _mm512_aesenc_epi128(b, key);
        c = _mm512_aesenc_epi128(c, key);
        d = _mm512_aesenc_epi128(d, key);
    }
    const __m512i last = keyAt(keys, rounds);
    a = _mm512_aesenclast_epi128(a, last);
    b = _mm512_aesenclast_epi128(b, last);
    c = _mm512_aesenclast_epi128(c, last);
    d = _mm512_aesenclast_epi128(d, last);
}

WIDE_GCM_TARGET inline __m512i encryptOne(const unsigned char (*keys)[64], int rounds, __m512i a)
{
    a = _mm512_xor_si512(a, keyAt(keys, 0));
    for (int round = 1; round < rounds; ++round)
        a = _mm512_aesenc_epi128(a, keyAt(keys, round));
    return _mm512_aesenclast_epi128(a, keyAt(keys, rounds));
}

void storeBigEndian64(unsigned char* out, std::uint64_t value)
{
    for (int i = 7; i >= 0; --i, value >>= 8)
        out[i] = static_cast<unsigned char>(value);
}

} // namespace

bool WideAesGcm::available()
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    // osxsave has to be tested before the xgetbv below, which is an illegal instruction without
    // it.
    const bool aes = c & (1u << 25), pclmul = c & (1u << 1), osxsave = c & (1u << 27);
    if (!aes || !pclmul || !osxsave || !__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    const bool avx2 = b & (1u << 5), avx512f = b & (1u << 16), avx512bw = b & (1u << 30),
               avx512vl = b & (1u << 31), vaes = c & (1u << 9), vpclmulqdq = c & (1u << 10);
    if (!avx2 || !avx512f || !avx512bw || !avx512vl || !vaes || !vpclmulqdq)
        return false;
    // The system saves the vector, mask and 512-bit register state.
    unsigned int low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    // Bits 1, 2, 5, 6 and 7 must all be set. A processor may have the instructions while the
    // system has not enabled their registers, and using them would then fault.
    return (low & 0xE6) == 0xE6;
}

WideAesGcm::~WideAesGcm()
{
    // explicit_bzero is used because the compiler may drop a plain memset of an object that is
    // about to end.
    explicit_bzero(m_roundKeys, sizeof m_roundKeys);
    explicit_bzero(m_powers, sizeof m_powers);
    explicit_bzero(m_tagMask, sizeof m_tagMask);
    explicit_bzero(m_keystream, sizeof m_keystream);
}

// Takes 16 or 32 key bytes; another length sets m_rounds to 0 and gives false. It must succeed
// before start, seal or open is called.
WIDE_GCM_TARGET bool WideAesGcm::setKey(const unsigned char* key, std::size_t length)
{
    __m128i schedule[15];
    if (length == 16) {
        expand128(key, schedule);
        m_rounds = 10;
    } else if (length == 32) {
        expand256(key, schedule);
        m_rounds = 14;
    } else {
        m_rounds = 0;
        return false;
    }
    // Each row holds its round key four times: the wide rounds load the whole row, encryptBlock
    // just the first 16 bytes.
    for (int round = 0; round <= m_rounds; ++round)
        _mm512_store_si512(m_roundKeys[round], fourTimes(schedule[round]));
    explicit_bzero(schedule, sizeof schedule);

    unsigned char zero[16] = {};
    unsigned char hashKey[16];
    // The hash key is the encrypted zero block, so the round keys must already be stored.
    encryptBlock(zero, hashKey);
    const __m128i h = reverseBytes(loadBlock(hashKey));
    explicit_bzero(hashKey, sizeof hashKey);
    const __m128i h1 = timesInverseX(h);
    __m128i power = h;
    // m_powers holds H^16 .. H^1 in that order, four to a register.
    for (int exponent = 1; exponent <= 16; ++exponent) {
        // Exponent 16 goes to slot 0, the start of m_powers[0]; exponent 1 goes to slot 15, offset
        // 48 of m_powers[3]. power itself stays in the ordinary form, since multiply wants the
        // x^-1 in one factor only.
        const int slot = 16 - exponent;
        storeBlock(m_powers[slot / 4] + 16 * (slot % 4), timesInverseX(power));
        power = multiply(power, h1);
    }
    return true;
}

WIDE_GCM_TARGET void WideAesGcm::encryptBlock(const unsigned char* in, unsigned char* out) const
{
    __m128i block = _mm_xor_si128(loadBlock(in), loadBlock(m_roundKeys[0]));
    for (int round = 1; round < m_rounds; ++round)
        block = _mm_aesenc_si128(block, loadBlock(m_roundKeys[round]));
    storeBlock(out, _mm_aesenclast_si128(block, loadBlock(m_roundKeys[m_rounds])));
}

// Resets all per-message state but keeps the key. A nonce must not be used for two encrypted
// messages under one key, as both would get the same keystream.
void WideAesGcm::start(const unsigned char* nonce)
{
    unsigned char block[16];
    std::memcpy(block, nonce, kNonceBytes);
    block[12] = block[13] = block[14] = 0;
    block[15] = 1;
    // The block with counter 1 is reserved for masking the tag in finish; the text therefore
    // starts at counter 2.
    encryptBlock(block, m_tagMask);
    // The base is the nonce block in reversed byte order with its counter bytes cleared, so a
    // lane's lowest 32-bit element is the counter and can be added to directly.
    for (int i = 0; i < 16; ++i)
        m_counterBase[i] = i < 4 ? 0 : block[15 - i];
    std::memset(m_hash, 0, sizeof m_hash);
    m_pendingBytes = 0;
    // 16 means that no keystream is left over, so crypt skips its byte loop.
    m_keystreamUsed = 16;
    m_counter = 2;
    m_aadBytes = 0;
    m_textBytes = 0;
    m_inText = false;
}

// Continues the hash over count whole blocks. The step "XOR a block, multiply by H" is unrolled:
// over 16 blocks, the first is multiplied by H^16 and the last by H^1, with one reduction for all.
// A count of 23 runs as 16, then 4, then 3 single blocks; 0 leaves the hash as it was.
WIDE_GCM_TARGET void WideAesGcm::hashBlocks(const unsigned char* blocks, std::size_t count)
{
    __m128i hash = _mm_load_si128(reinterpret_cast<const __m128i*>(m_hash));
    const __m512i last4 = _mm512_load_si512(m_powers[3]);
    if (count >= 16) {
        const __m512i p0 = _mm512_load_si512(m_powers[0]);
        const __m512i p1 = _mm512_load_si512(m_powers[1]);
        const __m512i p2 = _mm512_load_si512(m_powers[2]);
        for (; count >= 16; count -= 16, blocks += 256) {
            __m512i b0 = reverseBytesEach(_mm512_loadu_si512(blocks));
            const __m512i b1 = reverseBytesEach(_mm512_loadu_si512(blocks + 64));
            const __m512i b2 = reverseBytesEach(_mm512_loadu_si512(blocks + 128));
            const __m512i b3 = reverseBytesEach(_mm512_loadu_si512(blocks + 192));
            // The hash so far goes into the first block alone, which carries the highest power;
            // the other lanes are XORed with zero.
            b0 = _mm512_xor_si512(b0, _mm512_inserti32x4(_mm512_setzero_si512(), hash, 0));
            __m512i low = _mm512_setzero_si512(), middle = low, high = low;
            multiplyAdd(b0, p0, low, middle, high);
            multiplyAdd(b1, p1, low, middle, high);
            multiplyAdd(b2, p2, low, middle, high);
            multiplyAdd(b3, last4, low, middle, high);
            hash = reduceLanes(low, middle, high);
        }
    }
    for (; count >= 4; count -= 4, blocks += 64) {
        __m512i b = reverseBytesEach(_mm512_loadu_si512(blocks));
        b = _mm512_xor_si512(b, _mm512_inserti32x4(_mm512_setzero_si512(), hash, 0));
        __m512i low = _mm512_setzero_si512(), middle = low, high = low;
        multiplyAdd(b, last4, low, middle, high);
        hash = reduceLanes(low, middle, high);
    }
    const __m128i h1 = loadBlock(m_powers[3] + 48);
    for (; count > 0; --count, blocks += 16)
        hash = multiply(_mm_xor_si128(hash, reverseBytes(loadBlock(blocks))), h1);
    _mm_store_si128(reinterpret_cast<__m128i*>(m_hash), hash);
}

// Closes a section (additional data or text) by padding its last partial block with zeros. An
// empty or block-aligned section adds no block.
void WideAesGcm::hashPending()
{
    if (m_pendingBytes == 0)
        return;
    std::memset(m_pending + m_pendingBytes, 0, 16 - m_pendingBytes);
    hashBlocks(m_pending, 1);
    m_pendingBytes = 0;
}

WIDE_GCM_TARGET void WideAesGcm::counterBlocks(const unsigned char* in, unsigned char* out,
                                               std::size_t count)
{
    const __m512i base = fourTimes(_mm_load_si128(reinterpret_cast<const __m128i*>(m_counterBase)));
    // The counter's low 32 bits, as the lanes add them (wrapping).
    const auto at = [this](std::uint32_t step) { return static_cast<int>(m_counter + step); };
    __m512i counters = _mm512_add_epi32(
        base, _mm512_set_epi32(0, 0, 0, at(3), 0, 0, 0, at(2), 0, 0, 0, at(1), 0, 0, 0, at(0)));
    const __m512i four = _mm512_set_epi32(0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4);
    // With m_counter at 2 and a count of 23, the blocks use counters 2 to 24 and m_counter becomes
    // 25, ready for nextKeystream. The 32-bit additions cannot carry into the nonce.
    m_counter += static_cast<std::uint32_t>(count);
    for (; count >= 16; count -= 16, in += 256, out += 256) {
        __m512i a = reverseBytesEach(counters);
        counters = _mm512_add_epi32(counters, four);
        __m512i b = reverseBytesEach(counters);
        counters = _mm512_add_epi32(counters, four);
        __m512i c = reverseBytesEach(counters);
        counters = _mm512_add_epi32(counters, four);
        __m512i d = reverseBytesEach(counters);
        counters = _mm512_add_epi32(counters, four);
        encryptFour(m_roundKeys, m_rounds, a, b, c, d);
        // Each load happens before the store to the same place, so out may equal in. An out a
        // little ahead of in would overwrite input not yet read.
        _mm512_storeu_si512(out, _mm512_xor_si512(a, _mm512_loadu_si512(in)));
        _mm512_storeu_si512(out + 64, _mm512_xor_si512(b, _mm512_loadu_si512(in + 64)));
        _mm512_storeu_si512(out + 128, _mm512_xor_si512(c, _mm512_loadu_si512(in + 128)));
        _mm512_storeu_si512(out + 192, _mm512_xor_si512(d, _mm512_loadu_si512(in + 192)));
    }
    for (; count > 0; in += 64, out += 64) {
        const std::size_t blocks = count < 4 ? count : 4;
        // One mask bit per byte: 3 blocks give 48 set bits, so nothing beyond the text is read or
        // written. Four blocks are a case of their own because a shift by 64 is undefined.
        const __mmask64 mask = blocks == 4 ? ~__mmask64(0) : (__mmask64(1) << (16 * blocks)) - 1;
        const __m512i keystream = encryptOne(m_roundKeys, m_rounds, reverseBytesEach(counters));
        counters = _mm512_add_epi32(counters, four);
        _mm512_mask_storeu_epi8(out, mask,
                                _mm512_xor_si512(keystream, _mm512_maskz_loadu_epi8(mask, in)));
        count -= blocks;
    }
}

// Makes one block of keystream for a tail shorter than 16 bytes. The counter goes big-endian into
// bytes 12 to 15: 258 is stored as 0, 0, 1, 2.
void WideAesGcm::nextKeystream()
{
    unsigned char block[16];
    std::uint32_t counter = m_counter++;
    for (int i = 0; i < 16; ++i)
        block[i] = m_counterBase[15 - i];
    for (int i = 15; i >= 12; --i, counter >>= 8)
        block[i] = static_cast<unsigned char>(counter);
    encryptBlock(block, m_keystream);
    m_keystreamUsed = 0;
}

// Additional data may come in several pieces, but only before the text; afterwards the call gives
// false and changes nothing. With 10 bytes pending and 30 more, 6 complete the block, one whole
// block is hashed directly and 8 stay pending.
bool WideAesGcm::authenticate(const unsigned char* data, std::size_t length)
{
    if (m_inText)
        return false;
    m_aadBytes += length;
    if (m_pendingBytes > 0) {
        const std::size_t take = std::min(length, 16 - m_pendingBytes);
        std::memcpy(m_pending + m_pendingBytes, data, take);
        m_pendingBytes += take;
        data += take;
        length -= take;
        // Still short of a block: going on would overwrite the pending bytes.
        if (m_pendingBytes < 16)
            return true;
        hashBlocks(m_pending, 1);
        m_pendingBytes = 0;
    }
    hashBlocks(data, length / 16);
    m_pendingBytes = length % 16;
    std::memcpy(m_pending, data + length / 16 * 16, m_pendingBytes);
    return true;
}

bool WideAesGcm::crypt(const unsigned char* in, unsigned char* out, std::size_t length,
                       bool decrypting)
{
    // Written as a subtraction so that a huge length cannot overflow the sum. A refusal comes
    // before any output or change of state.
    if (length > kMaxTextBytes - m_textBytes)
        return false;
    if (!m_inText) {
        // The first text piece, even an empty one, pads and closes the additional data.
        hashPending();
        m_inText = true;
    }
    m_textBytes += length;
    // The rest of the block the last piece began: byte by byte.
    for (; length > 0 && m_keystreamUsed < 16; --length) {
        const unsigned char byte = *in++;
        const unsigned char result = byte ^ m_keystream[m_keystreamUsed++];
        m_pending[m_pendingBytes++] = decrypting ? byte : result;
        *out++ = result;
        if (m_pendingBytes == 16) {
            hashBlocks(m_pending, 1);
            m_pendingBytes = 0;
        }
    }
    const std::size_t whole = length / 16;
    if (whole > 0) {
        // The hash is over the encrypted text: before it is replaced when decrypting.
        if (decrypting)
            hashBlocks(in, whole);
        // When encrypting, the order is the other way round: the encrypted text must exist before
        // it can be hashed.
        counterBlocks(in, out, whole);
        if (!decrypting)
            hashBlocks(out, whole);
        in += whole * 16;
        out += whole * 16;
        length -= whole * 16;
    }
    if (length > 0) {
        // The loop above has used up the old keystream and pending bytes, so both can start again
        // at 0.
        nextKeystream();
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char byte = in[i];
            const unsigned char result = byte ^ m_keystream[i];
            m_pending[i] = decrypting ? byte : result;
            out[i] = result;
        }
        m_keystreamUsed = length;
        m_pendingBytes = length;
    }
    return true;
}

bool WideAesGcm::encrypt(const unsigned char* in, unsigned char* out, std::size_t length)
{
    return crypt(in, out, length, false);
}

bool WideAesGcm::decrypt(const unsigned char* in, unsigned char* out, std::size_t length)
{
    return crypt(in, out, length, true);
}

void WideAesGcm::finish(unsigned char* tag)
{
    // Pads the last text block, or the additional data if no text came. The final hashed block
    // holds both lengths in bits.
    hashPending();
    unsigned char lengths[16];
    storeBigEndian64(lengths, m_aadBytes * 8);
    storeBigEndian64(lengths + 8, m_textBytes * 8);
    hashBlocks(lengths, 1);
    // m_hash is kept byte-reversed, so it is read backwards to give the tag in its normal order.
    for (int i = 0; i < 16; ++i)
        tag[i] = m_hash[15 - i] ^ m_tagMask[i];
    m_inText = true; // nothing more of this message
}

bool WideAesGcm::seal(const unsigned char* nonce, const unsigned char* aad, std::size_t aadLength,
                      const unsigned char* in, unsigned char* out, std::size_t length,
                      unsigned char* tag)
{
    start(nonce);
    // The result can be ignored: start has just cleared m_inText, so this cannot be refused.
    authenticate(aad, aadLength);
    // On failure neither out nor tag has been written.
    if (!encrypt(in, out, length))
        return false;
    finish(tag);
    return true;
}

// The hashing half of crypt without output, for open. It sets the text length rather than adding
// to it, so it takes the whole text in one call after start.
void WideAesGcm::hashText(const unsigned char* in, std::size_t length)
{
    hashPending();
    m_inText = true;
    m_textBytes = length;
    hashBlocks(in, length / 16);
    m_pendingBytes = length % 16;
    std::memcpy(m_pending, in + length / 16 * 16, m_pendingBytes);
}

bool WideAesGcm::open(const unsigned char* nonce, const unsigned char* aad, std::size_t aadLength,
                      const unsigned char* in, unsigned char* out, std::size_t length,
                      const unsigned char* tag)
{
    // hashText does not check the limit itself, so it is done here.
    if (length > kMaxTextBytes)
        return false;
    start(nonce);
    authenticate(aad, aadLength);
    hashText(in, length);
    unsigned char computed[16];
    finish(computed);
    // The differences are gathered over the whole tag with no early exit, so the time taken does
    // not tell how many bytes matched.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < kTagBytes; ++i)
        difference |= static_cast<unsigned char>(computed[i] ^ tag[i]);
    // A wrong tag returns before out is touched.
    if (difference != 0)
        return false;
    const std::size_t whole = length / 16;
    // Hashing did not move the counter, so decryption starts at 2. For 40 bytes the whole blocks
    // use counters 2 and 3, and the last 8 bytes use counter 4.
    counterBlocks(in, out, whole);
    if (length % 16 != 0) {
        nextKeystream();
        for (std::size_t i = whole * 16; i < length; ++i)
            out[i] = in[i] ^ m_keystream[i - whole * 16];
    }
    return true;
}

} // namespace Receiver
