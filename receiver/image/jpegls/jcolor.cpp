/*
 * Converts lines of pixels between colour spaces for the lossless coder and packs or unpacks the
 * matrix that colour transform 5 sends in the stream. The line functions check the transform
 * number, then work pixel by pixel, reading the samples of a pixel into locals before writing.
 * They depend on state in the handle: `halfAlphabet` and `curScan` must be set for the current
 * scan first, and the alphabet must be a power of two because results are wrapped with a mask. The
 * matrix writer, reader and size calculation share one bit layout, so a change to one needs the
 * same change in the others.
 */
#include "jcolor.h"

#include "jutil.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Drops 14 fractional bits, rounding to nearest: 8192 is half of 16384. The conversion
// coefficients below are scaled by that factor.
int fix14(int v)
{
    return (v + 8192) >> 14;
}

// Bit writer with stuffing over a byte vector.
struct MatrixBitWriter
{
    // Not owned; must be set before the first bit is put, and bytes are appended to what it
    // already holds.
    std::vector<unsigned char>* out;
    unsigned acc = 0;
    int count = 0;
    bool afterFF = false;

    void put(uint32_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            putBit((value >> i) & 1);
    }
    void putBit(unsigned bit)
    {
        acc = (acc << 1) | bit;
        ++count;
        // After an 0xFF byte only seven bits are gathered, so the next byte has a zero top bit,
        // which the reader skips.
        if (count == (afterFF ? 7 : 8))
            emit();
    }
    void emit()
    {
        out->push_back((unsigned char)acc);
        afterFF = acc == 0xFF;
        acc = 0;
        count = 0;
    }
    void finish()
    {
        // A pending partial byte is padded with zeros. If the last byte was 0xFF with nothing
        // pending, a 0x00 byte still follows, so the stream does not end in 0xFF.
        if (count > 0 || afterFF) {
            const int need = afterFF ? 7 : 8;
            acc <<= need - count;
            count = need;
            emit();
        }
    }
};

// Bit reader with stuffing over a byte span; 0 bits past its end. A byte after
// 0xFF carries a stuffed top bit when it is below 0x80; one of 0x80 or more
// is read whole, as the scan bit reader reads it.
struct MatrixBitReader
{
    const unsigned char* data;
    size_t size;
    size_t pos = 0;
    int bit = 0;       // next bit within data[pos], from the top
    bool ended = false;

    unsigned get()
    {
        if (pos >= size) {
            ended = true;
            return 0;
        }
        const unsigned v = (data[pos] >> (7 - bit)) & 1;
        if (++bit == 8) {
            const bool ff = data[pos] == 0xFF;
            ++pos;
            // The decision needs the following byte, so an 0xFF at the very end of the span leaves
            // nothing to skip.
            bit = (ff && pos < size && data[pos] < 0x80) ? 1 : 0;  // skip the stuffed bit
        }
        return v;
    }
    uint32_t get(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 1) | get();
        return v;
    }
};

bool fixedTransformAllowed(JlsHandle* h, int xform)
{
    if (xform < 1 || xform > 5) {
        jprintf(h, "unknown color xform : %d\n", xform);
        return false;
    }
    // Transforms 1 to 4 read three samples per pixel, so fewer components are refused, without a
    // message. The matrix transform works with whatever number there is.
    return xform == 5 || h->info.components >= 3;
}

} // namespace

// The luma weights add up to 16382 and the chroma weights to 1 and -1, so after rounding a grey
// pixel gives u = v = 127 and white gives y = 255.
void RGB_to_YUV(int r, int g, int b, int* y, int* u, int* v)
{
    *y = clamp255(fix14(4898 * r + 9617 * g + 1867 * b));
    *u = clamp255(fix14(-2764 * r - 5427 * g + 8192 * b) + 127);
    *v = clamp255(fix14(-8192 * r + 6859 * g + 1332 * b) + 127);
}

// When a channel exceeds 255, clamping it alone would shift the colour, so the chroma is pulled
// back until the channel just reaches 255 and the others are recomputed from it. For y = 200, u =
// 227, v = 127 blue comes to 377; u is cut from 100 to 31, green moves from 166 to 189 and blue
// becomes 255. Values below 0 are only clamped at the end.
void YUV_to_RGB(int y, int uIn, int vIn, int* rOut, int* gOut, int* bOut)
{
    const int u = uIn - 127;
    const int v = vIn - 127;
    int r = y + fix14(-22970 * v);
    int g = y + fix14(-5638 * u + 11700 * v);
    int b = y + fix14(29032 * u);
    // One bit per channel that overflows: 4 red, 2 green, 1 blue. The cases below are these sums.
    const int flags = (r > 255 ? 4 : 0) | (g > 255 ? 2 : 0) | (b > 255 ? 1 : 0);
    const int d = 255 - y;
    switch (flags) {
    case 1: {
        // 9245 / 16384 is the inverse of the blue factor 29032 / 16384, so this is the u at which
        // blue equals 255 for this luma.
        const int u2 = fix14(9245 * d);
        g = y + fix14(-5638 * u2 + 11700 * v);
        b = 255;
        int v2 = v;
        // With less u subtracted, green may now overflow too; v is then reduced so that green also
        // lands on 255.
        if (g > 255) {
            g = 255;
            v2 = fix14(27397 * d);
        }
        r = y + fix14(-22970 * v2);
        break;
    }
    case 2: {
        // Red and blue move by the same amount, which keeps their difference while green is held
        // at 255.
        const int delta = (39670 * y - 4522 * b - 11861 * r - 5929877) >> 14;
        r += delta;
        b += delta;
        g = 255;
        break;
    }
    case 3: {
        const int v2 = fix14(27397 * d);
        r = y + fix14(-22970 * v2);
        g = b = 255;
        break;
    }
    case 4: {
        r = 255;
        // The v at which red reaches 255: -11686 inverts the red factor -22970 in 14-bit fixed
        // point.
        const int v2 = fix14(-11686 * d);
        const int g2 = y + fix14(-5638 * u + 11700 * v2);
        if (g2 > 255) {
            g = 255;
            const int u2 = fix14(-71859 * d);
            b = y + fix14(29032 * u2);
        } else {
            g = g2;
        }
        break;
    }
    case 5: {
        r = b = 255;
        const int u2 = fix14(9245 * d);
        const int v2 = fix14(-11686 * d);
        g = y + fix14(-5638 * u2 + 11700 * v2);
        break;
    }
    case 6: {
        r = g = 255;
        const int u2 = fix14(-71859 * d);
        b = y + fix14(29032 * u2);
        break;
    }
    case 7:
        r = g = b = 255;
        break;
    default:
        break;
    }
    *rOut = clamp255(r);
    *gOut = clamp255(g);
    *bOut = clamp255(b);
}

int JColor_TransformLine8b(JlsHandle* h, const unsigned char* src, unsigned char* dst, int xform)
{
    if (!fixedTransformAllowed(h, xform))
        return 0;
    const int width = int(h->info.width);
    const int m = int(h->info.alphabet) - 1;
    const int half = h->halfAlphabet;
    if (xform == 5) {
        // Without a current scan the matrix of the first scan is used.
        const JlsScan* scan = h->curScan ? h->curScan : &h->info.scans[0];
        const int nc = int(h->info.components);
        int s[8];
        for (int x = 0; x < width; ++x) {
            const unsigned char* in = src + x * nc;
            for (int c = 0; c < nc; ++c)
                s[c] = in[c];
            for (int r = 0; r < nc; ++r) {
                int64_t acc = 0;
                for (int c = 0; c < nc; ++c)
                    acc += int64_t(s[c]) * scan->forwardMatrix[r][c];
                // The forward matrix has 16 fractional bits; 32768 rounds to nearest. A row with
                // its offset flag set is centred on half the alphabet, and the mask wraps the
                // result into the sample range.
                dst[x * nc + r] = (unsigned char)((((acc + 32768) >> 16) + (scan->matrixOffset[r] ? half : 0)) & m);
            }
        }
        return 1;
    }
    const int nc = int(h->info.components);
    for (int x = 0; x < width; ++x) {
        const unsigned char* in = src + x * nc;
        unsigned char* out = dst + x * nc;
        const int s0 = in[0], s1 = in[1], s2 = in[2];
        int t0, t1, t2;
        switch (xform) {
        case 1:
            // Differences wrap modulo the alphabet, so nothing is lost. With 256 levels, s0 = 10
            // and s1 = 200 give -62, stored as 194; the inverse computes 194 + 200 - 128 = 266,
            // which wraps back to 10.
            t0 = (s0 - s1 + half) & m;
            t1 = s1;
            t2 = (s2 - s1 + half) & m;
            break;
        case 2:
            t1 = s1;
            t2 = (s2 - s1 + half) & m;
            t0 = (s0 - ((s2 + s1) >> 1) + half) & m;
            break;
        case 3: {
            const int a = (s0 - s1 + half) & m;
            const int b = (s2 - s1 + half) & m;
            t0 = b;
            t1 = a;
            // The inverse can recover s1 because t0 and t1 hold the same a and b. Samples 10, 20,
            // 30 give a = 118, b = 138 and t2 = 64 + 20 - 64 = 20.
            t2 = (((a + b) >> 2) + s1 - (half >> 1)) & m;
            break;
        }
        default:
            // Luma goes to the third sample and v to the first. Rounding and clamping make this
            // transform inexact, unlike 1 to 3.
            RGB_to_YUV(s2, s1, s0, &t2, &t1, &t0);
            break;
        }
        for (int c = 3; c < nc; ++c)
            out[c] = in[c];
        out[0] = (unsigned char)t0;
        out[1] = (unsigned char)t1;
        out[2] = (unsigned char)t2;
    }
    return 1;
}

int JColor_UnTransformLine8b(JlsHandle* h, const unsigned char* src, unsigned char* dst, int xform)
{
    if (!fixedTransformAllowed(h, xform))
        return 0;
    const int width = int(h->info.width);
    const int m = int(h->info.alphabet) - 1;
    const int half = h->halfAlphabet;
    if (xform == 5) {
        const JlsScan* scan = h->curScan ? h->curScan : &h->info.scans[0];
        const int nc = int(h->info.components);
        int64_t s[8];
        for (int x = 0; x < width; ++x) {
            const unsigned char* in = src + x * nc;
            for (int c = 0; c < nc; ++c)
                s[c] = in[c];
            // Rows are undone in place and in order: row r uses the already restored values of the
            // rows before it and the still transformed values of those after it. Changing the
            // order changes the result.
            for (int r = 0; r < nc; ++r) {
                const int shift = int(scan->matrixShift[r] & 31);
                // The diagonal weight is taken as exactly one, that is 2 to the power of the
                // shift; the stored diagonal entry is not read.
                int64_t acc = s[r] * (int64_t(1) << shift);
                for (int c = 0; c < nc; ++c)
                    if (c != r)
                        acc += s[c] * scan->inverseMatrix[r][c];
                // Rounds to nearest; a shift of 0 has no fraction, and the rounding term would
                // need a negative shift count.
                if (shift > 0)
                    acc = (acc + (int64_t(1) << (shift - 1))) >> shift;
                s[r] = (acc - (scan->matrixOffset[r] ? half : 0)) & m;
            }
            for (int c = 0; c < nc; ++c)
                dst[x * nc + c] = (unsigned char)s[c];
        }
        return 1;
    }
    const int nc = int(h->info.components);
    for (int x = 0; x < width; ++x) {
        const unsigned char* in = src + x * nc;
        unsigned char* out = dst + x * nc;
        const int t0 = in[0], t1 = in[1], t2 = in[2];
        int s0, s1, s2;
        switch (xform) {
        case 1:
            s1 = t1;
            s2 = (t2 + s1 - half) & m;
            s0 = (t0 + s1 - half) & m;
            break;
        case 2:
            s1 = t1;
            s2 = (t2 + s1 - half) & m;
            s0 = (t0 + ((s2 + s1) >> 1) - half) & m;
            break;
        case 3:
            // s1 must come first, since both other samples were stored as differences from it.
            s1 = (t2 - ((t0 + t1) >> 2) + (half >> 1)) & m;
            s2 = (t0 + s1 - half) & m;
            s0 = (t1 + s1 - half) & m;
            break;
        default:
            YUV_to_RGB(t2, t1, t0, &s2, &s1, &s0);
            break;
        }
        // Further samples (an alpha or fourth channel) pass through unchanged.
        for (int c = 3; c < nc; ++c)
            out[c] = in[c];
        out[0] = (unsigned char)s0;
        out[1] = (unsigned char)s1;
        out[2] = (unsigned char)s2;
    }
    return 1;
}

int JColor_TransformLine16b(JlsHandle* h, const uint16_t*, uint16_t*, int)
{
    jprintf(h, "16b color xforms not implemented yet!\n");
    return 0;
}

int JColor_UnTransformLine16b(JlsHandle* h, const uint16_t*, uint16_t*, int)
{
    jprintf(h, "16b color xforms not implemented yet!\n");
    return 0;
}

// Each row is an offset flag, a 5-bit shift s, then its off-diagonal entries. An entry is the
// magnitude above s bits in unary zeros, a one, the low s bits, and a sign bit unless it is zero.
// With s = 2, -5 becomes 0 1 01 1.
int JColor_WriteMatrix(JlsHandle* h, const JlsScan* scan, std::vector<unsigned char>* out)
{
    MatrixBitWriter w;
    w.out = out;
    const int nc = int(h->info.components);
    for (int r = 0; r < nc; ++r) {
        const int s = int(scan->matrixShift[r] & 31);
        w.put(scan->matrixOffset[r] ? 1 : 0, 1);
        w.put(uint32_t(s), 5);
        for (int c = 0; c < nc; ++c) {
            if (c == r)
                continue;
            // Widened to 64 bits so that negating the smallest 32-bit value cannot overflow.
            const int64_t m = scan->inverseMatrix[r][c];
            const uint64_t a = uint64_t(m < 0 ? -m : m);
            for (uint64_t z = a >> s; z > 0; --z)
                w.putBit(0);
            w.putBit(1);
            if (s)
                w.put(uint32_t(a & ((uint64_t(1) << s) - 1)), s);
            if (m != 0)
                w.putBit(m < 0 ? 1 : 0);
        }
    }
    w.finish();
    return 1;
}

int JColor_ReadMatrix(JlsHandle* h, JlsScan* scan, const unsigned char* data, size_t size)
{
    MatrixBitReader rd{data, size};
    const int nc = int(h->info.components);
    for (int r = 0; r < nc; ++r) {
        scan->matrixOffset[r] = rd.get();
        const int s = int(rd.get(5));
        scan->matrixShift[r] = uint32_t(s);
        // The diagonal is not transmitted. It is rebuilt from the shift, capped at 30 because 1 <<
        // 31 does not fit in a signed 32-bit entry.
        scan->inverseMatrix[r][r] = int32_t(int64_t(1) << std::min(s, 30));
        for (int c = 0; c < nc; ++c) {
            if (c == r)
                continue;
            int64_t count = 0;
            // The end flag and the cap keep this loop finite on short or all-zero data. Entries
            // begun after the data has run out become 0.
            while (!rd.get() && !rd.ended && count < 65536)
                ++count;
            int64_t m = (count << s) + rd.get(s);
            if (m != 0 && rd.get())
                m = -m;
            // A long prefix with a large shift exceeds 32 bits, so the value is clamped to the
            // range of the entry.
            scan->inverseMatrix[r][c] = int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, m)));
        }
    }
    return 1;
}

int JColor_ComputeMatrixFileSize(JlsHandle* h, const JlsScan* scan)
{
    const int nc = int(h->info.components);
    int64_t bits = 0;
    for (int r = 0; r < nc; ++r) {
        const int s = int(scan->matrixShift[r] & 31);
        bits += 6;
        for (int c = 0; c < nc; ++c) {
            if (c == r)
                continue;
            const int64_t m = scan->inverseMatrix[r][c];
            const int64_t a = m < 0 ? -m : m;
            // Mirrors the writer's layout: for -5 with shift 2 this is 1 + 1 + 2 + 1 = 5 bits.
            bits += (a >> s) + 1 + s + (m != 0 ? 1 : 0);
        }
    }
    return int((bits + 7) / 8);
}
