#include "NcBaseDecoder.h"

#include "WrapArithmetic.h"

#include <algorithm>
#include <cstring>

namespace ZyrCodec {

namespace {

// Natural index of each scan position (zig-zag order).
const uint8_t disorder_[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr int kInitialAboveCapacity = 1288;
// The offset of planar samples.
constexpr int biasData = 128;
constexpr int kStartQuality = 65;

int floorLog2(uint32_t v)
{
    return 31 - __builtin_clz(v);
}

// One plane's coefficients into coefficients (natural order); the reader is a
// local copy so that its state stays in registers.
bool readPlane(NcBitReader& in, const int32_t* table, int16_t& predictor, int16_t* coefficients)
{
    uint32_t n = 0;
    if (!in.orderK(1, n) || n > 64) {
        return false;
    }
    unsigned adapt = 0;
    uint32_t first = 1;
    for (uint32_t s = n - 1; n > 0 && s >= 1; --s) {
        uint32_t v = 0;
        if (!in.orderK(adapt, v)) {
            return false;
        }
        const uint32_t m = v + first;
        if (m == 0) {
            adapt >>= 1;
            continue;
        }
        const int p = disorder_[s];
        const int32_t q = table[p];
        int32_t value = Wrap32::add(Wrap32::mul(q, int32_t(m)), q >> (m > 2 ? 2 : 3));
        if (in.bit()) {
            value = Wrap32::neg(value);
        }
        coefficients[p] = int16_t(value >> 16);
        adapt = (unsigned(floorLog2(m)) + adapt + 1) >> 1;
        first = 0;
    }
    uint32_t d = 0;
    if (n >= 1) {
        uint32_t v = 0;
        if (!in.orderK(adapt, v)) {
            return false;
        }
        d = v + first;
        if (d != 0 && in.bit()) {
            d = 0u - d;
        }
    }
    predictor = int16_t(uint16_t(uint32_t(uint16_t(predictor)) + d));
    coefficients[0] = int16_t(Wrap32::mul(predictor, table[0]) >> 16);
    return true;
}

} // namespace

NcBaseDecoder::NcBaseDecoder(NcTransform::Path path)
    : m_path(path), m_aboveRow(kInitialAboveCapacity)
{
    std::memset(m_staging, 0, sizeof m_staging);
    std::memset(m_planes, 0, sizeof m_planes);
    dct_quality(kStartQuality);
    dct_video_quality(kStartQuality);
    reset();
}

void NcBaseDecoder::dct_quality(int q)
{
    NcQuantiser::buildStill(q, m_stillTables);
    m_quality = q;
    ++m_stillTableBuilds;
}

void NcBaseDecoder::dct_video_quality(int q)
{
    NcQuantiser::buildVideo(q, m_videoTables);
    m_videoQuality = q;
}

const int32_t* NcBaseDecoder::qtable(int plane, int select) const
{
    return m_stillTables[(select != 0 ? 2 : 0) + (plane != 0 ? 1 : 0)];
}

void NcBaseDecoder::reset()
{
    for (int i = 0; i < kCacheSize; ++i) {
        m_cache[i] = (i & 1) ? 0xFFFFFFu : 0x000000u;
    }
    std::memset(m_coefficients, 0, sizeof m_coefficients);
}

void NcBaseDecoder::startCoefficients(Stream coefficient)
{
    m_coefficientReader.start(coefficient.data, coefficient.length);
}

void NcBaseDecoder::dct_reset(Stream stream)
{
    m_coefficientReader.start(stream.data, stream.length);
    std::fill(std::begin(m_dcPredictor), std::end(m_dcPredictor), int16_t(0));
}

NcBaseDecoder::Result NcBaseDecoder::decode_planes(plane_t* planes, int count, Stream stream)
{
    if (stream.data == nullptr || stream.length < 1) {
        return Truncated;
    }
    const int videoQuality = stream.data[0];
    dct_reset({stream.data + 1, stream.length - 1});
    if (videoQuality != m_videoQuality) {
        dct_video_quality(videoQuality);
    }
    for (int i = 0; i < count; ++i) {
        const plane_t& plane = planes[i];
        const int32_t* table = m_videoTables[i == 0 ? 0 : 1];
        int16_t predictor = 0;
        for (int y = 0; y < plane.height; y += 8) {
            for (int x = 0; x < plane.width; x += 8) {
                if (!dct_decode(m_planes[0], table, predictor)) {
                    return Malformed;
                }
                if (m_coefficientReader.exhausted()) {
                    return Truncated;
                }
                pblock(plane.data + ptrdiff_t(y) * plane.stride + ptrdiff_t(x) * plane.step,
                       plane.stride, plane.step, std::min(8, plane.width - x),
                       std::min(8, plane.height - y));
            }
        }
    }
    return Decoded;
}

void NcBaseDecoder::pblock(uint8_t* dst, int stride, int step, int width, int height) const
{
    for (int k = 0; k < height; ++k) {
        for (int c = 0; c < width; ++c) {
            const int v = (m_planes[0][8 * k + c] >> 3) + biasData;
            dst[ptrdiff_t(k) * stride + ptrdiff_t(c) * step] = uint8_t(std::clamp(v, 0, 255));
        }
    }
}

bool NcBaseDecoder::exhausted() const
{
    return m_blockReader.exhausted() || m_runReader.exhausted() || m_coefficientReader.exhausted();
}

NcBaseDecoder::Result NcBaseDecoder::decode(uint32_t* dst, size_t pitch, int maxWidth,
                                            int maxHeight, Stream block, Stream coefficient,
                                            Stream run)
{
    m_blockReader.start(block.data, block.length);
    m_coefficientReader.start(coefficient.data, coefficient.length);
    m_runReader.start(run.data, run.length);
    std::fill(std::begin(m_dcPredictor), std::end(m_dcPredictor), int16_t(0));
    reset();

    if (m_blockReader.bit() != 0) {
        return Refused;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t quality = 0;
    if (!m_blockReader.orderK(8, width) || !m_blockReader.orderK(8, height) ||
        !m_blockReader.orderK(8, quality)) {
        return Malformed;
    }
    if (width > uint32_t(std::max(maxWidth, 0)) || height > uint32_t(std::max(maxHeight, 0))) {
        return TooLarge;
    }
    if (quality > uint32_t(INT32_MAX)) {
        return Malformed;
    }
    if (int(quality) != m_quality) {
        dct_quality(int(quality));
    }
    if (m_aboveRow.size() < size_t(width) + 4) {
        m_aboveRow.assign(size_t(width) + 4, 0);
    }
    std::fill(m_aboveRow.begin(), m_aboveRow.begin() + width + 1, 0u);
    if (!decodeBlocks(dst, pitch, int(width), int(height))) {
        return exhausted() ? Truncated : Malformed;
    }
    if (exhausted()) {
        return Truncated;
    }
    return Decoded;
}

// Walks the 8x8 blocks in bands from the top, each band from the left.
bool NcBaseDecoder::decodeBlocks(uint32_t* dst, size_t pitch, int width, int height)
{
    if (width == 0 || height == 0) {
        return true; // no block: the run stream is not needed
    }
    uint32_t* above = m_aboveRow.data();
    uint32_t run = 0;
    if (!m_runReader.orderK(0, run)) {
        return false;
    }
    bool coded = false;
    for (int y = 0; y < height; y += 8) {
        const int bh = std::min(8, height - y);
        above[0] = above[1];
        uint32_t aboveLeft = above[1];
        bool leftIsPalette = false;
        for (int x = 0; x < width; x += 8) {
            const int bw = std::min(8, width - x);
            const uint32_t savedCorner = above[x + bw];
            if (run == 0) {
                coded = !coded;
                if (!m_runReader.orderK(0, run)) {
                    return false;
                }
            } else {
                --run;
            }
            uint32_t* blockPixels = dst + size_t(y) * pitch + size_t(x);
            if (coded && m_blockReader.bit() == 0) {
                if (!doblock(blockPixels, pitch, bw, bh, above + x + 1, aboveLeft, leftIsPalette)) {
                    return false;
                }
                leftIsPalette = true;
            } else {
                if (coded && !dct_block(blockPixels, pitch, bw, bh)) {
                    return false;
                }
                std::fill(above + x + 1, above + x + 1 + bw, above[x]);
                leftIsPalette = false;
            }
            aboveLeft = savedCorner;
            if (exhausted()) {
                return false;
            }
        }
    }
    return true;
}

bool NcBaseDecoder::dct_block(uint32_t* dst, size_t pitch, int width, int height)
{
    const int select = int(m_blockReader.bit());
    for (int i = 0; i < 3; ++i) {
        if (!dct_decode(m_planes[i], qtable(i, select), m_dcPredictor[i])) {
            return false;
        }
    }
    if (width == 8 && height == 8) {
        NcTransform::convert(m_path, m_planes[0], m_planes[1], m_planes[2], dst, pitch);
        return true;
    }
    NcTransform::convert(m_path, m_planes[0], m_planes[1], m_planes[2], m_staging, 8);
    for (int k = 0; k < height; ++k) {
        std::memcpy(dst + size_t(k) * pitch, m_staging + 8 * k, size_t(width) * 4);
    }
    return true;
}

bool NcBaseDecoder::dct_decode(int16_t* out, const int32_t* table, int16_t& predictor)
{
    if (!decodeCoefficients(table, predictor)) {
        std::memset(m_coefficients, 0, sizeof m_coefficients);
        return false;
    }
    NcTransform::inverse(m_path, m_coefficients, out);
    std::memset(m_coefficients, 0, sizeof m_coefficients);
    return true;
}

bool NcBaseDecoder::decodeCoefficients(const int32_t* table, int16_t& predictor)
{
    NcBitReader in = m_coefficientReader;
    const bool decoded = readPlane(in, table, predictor, m_coefficients);
    m_coefficientReader = in;
    return decoded;
}

bool NcBaseDecoder::doblock(uint32_t* dst, size_t pitch, int width, int height, uint32_t* above,
                            uint32_t aboveLeft, bool leftIsPalette)
{
    NcBitReader& in = m_blockReader;
    uint32_t m = 0;
    if (!in.orderK(0, m)) {
        return false;
    }
    uint32_t prevAbove = aboveLeft;
    if (!leftIsPalette) {
        std::fill(std::begin(m_leftColumn), std::end(m_leftColumn), m_cache[0]);
    }
    int k = 0;
    int64_t countdown = int64_t(width) * height;
    if (m != 0) {
        countdown = int64_t(m) - 1;
        k = 1;
        while (in.bit() == 1) {
            if (++k > kCacheSize) {
                return false;
            }
        }
        uint32_t colour = 0;
        if (k == 2 && in.bit() == 1) {
            if (in.bit() == 1) {
                std::swap(m_cache[0], m_cache[1]);
            }
        } else {
            for (int i = 0; i < k; ++i) {
                if (!cache_lru(in, i, colour)) {
                    return false;
                }
            }
        }
    }
    for (int j = 0; j < height; ++j) {
        uint32_t cur = m_leftColumn[j];
        uint32_t* row = dst + size_t(j) * pitch;
        for (int c = 0; c < width; ++c) {
            const uint32_t a = above[c];
            if (a != prevAbove) {
                cur = a;
            }
            if (countdown <= 0) {
                cur = cache_lup(in, cur, k);
                uint32_t next = 0;
                if (!in.orderK(0, next)) {
                    return false;
                }
                countdown = next;
            } else {
                --countdown;
            }
            prevAbove = a;
            above[c] = cur;
            row[c] = cur;
        }
        prevAbove = m_leftColumn[j];
        m_leftColumn[j] = cur;
    }
    return true;
}

bool NcBaseDecoder::cache_lru(NcBitReader& in, int i, uint32_t& colour)
{
    if (in.bit() == 0) {
        colour = in.bits(24);
        for (int p = 16; p > i; --p) {
            m_cache[p] = m_cache[p - 1];
        }
        m_cache[i] = colour;
        return true;
    }
    uint32_t j = 0;
    if (!in.orderK(1, j) || j >= uint32_t(kCacheSize - i)) {
        return false;
    }
    const int p = i + int(j);
    colour = m_cache[p];
    for (int q = p; q > i; --q) {
        m_cache[q] = m_cache[q - 1];
    }
    m_cache[i] = colour;
    return true;
}

uint32_t NcBaseDecoder::cache_lup(NcBitReader& in, uint32_t predicted, int k)
{
    const uint32_t c0 = m_cache[0];
    const uint32_t c1 = m_cache[1];
    const uint32_t c2 = m_cache[2];
    switch (k) {
    case 1:
        return c0;
    case 2:
        if (c0 == predicted) {
            return c1;
        }
        if (c1 == predicted) {
            return c0;
        }
        return m_cache[in.bit()];
    case 3:
        if (predicted == c0) {
            return in.bit() ? c1 : c2;
        }
        if (predicted == c1) {
            return in.bit() ? c0 : c2;
        }
        if (predicted == c2) {
            return in.bit() ? c0 : c1;
        }
        return m_cache[in.bits(2)];
    case 4:
        return m_cache[in.bits(2)];
    default:
        return m_cache[in.bits(3)];
    }
}

} // namespace ZyrCodec
