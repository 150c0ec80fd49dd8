#pragma once
// The JPEG-LS coding shared by the lossless and near-lossless units: context
// selection, the context updates, the Golomb codes, and the line coders as
// templates over the sample type and the NEAR mode. The line coders call the
// named per-sample coders of their unit (Lossless_DecodePel, Lossy_DecodePel,
// ...AfterRun, their encoding twins) and the run-length coders; all of them
// read and write the handle's bit stream. Included only by lossless.cpp and
// lossy.cpp, which instantiate the line coders.

#include "jio.h"
#include "jpegls.h"
#include "lossless.h"
#include "lossy.h"
#include "jutil.h"
#include "runlen.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#define JLS_INLINE inline __attribute__((always_inline))

namespace jcoder {

JLS_INLINE int predict(int ra, int rb, int rc)
{
    const int mx = ra > rb ? ra : rb;
    const int mn = ra > rb ? rb : ra;
    if (rc >= mx)
        return mn;
    if (rc <= mn)
        return mx;
    return ra + rb - rc;
}

JLS_INLINE int clampSample(int v, int maxVal)
{
    return v < 0 ? 0 : (v > maxVal ? maxVal : v);
}

// A context's sums are 32-bit words: a stream (or a RESET interval) that
// drives them past 32 bits wraps them around, as such words do, instead of
// overflowing a signed int.
JLS_INLINE int addWrapped(int a, uint32_t b)
{
    return int(uint32_t(a) + b);
}

JLS_INLINE uint32_t magnitude(int v)
{
    return v < 0 ? 0u - uint32_t(v) : uint32_t(v);
}

JLS_INLINE int golombK(int n, int a)
{
    // The smallest k >= 0 with n * 2^k >= a (n >= 1).
    if (a <= n)
        return 0;
    const int k = (31 - __builtin_clz(unsigned(a))) - (31 - __builtin_clz(unsigned(n)));
    return k + ((int64_t(n) << k) < a);
}

// Region index (0 selects run mode) from the three gradients.
template <typename T>
inline int contextIndex(const JciTables* t, int d1, int d2, int d3)
{
    if (sizeof(T) == 2) {
        const int n = t->n;
        d1 = d1 < -n ? -n : (d1 > n ? n : d1);
        d2 = d2 < -n ? -n : (d2 > n ? n : d2);
        d3 = d3 < -n ? -n : (d3 > n ? n : d3);
    }
    return t->table81[d1] + t->table9[d2] + t->table1[d3];
}

inline void writeMapped(JlsHandle* h, int m, int k, int limit, int escBits)
{
    const int q = m >> k;
    if (q < limit) {
        JIO_PutUnary(h, q);
        JIO_PutBits(h, uint32_t(m) & ((1u << k) - 1), k);
    } else {
        JIO_PutUnary(h, limit);
        JIO_PutBits(h, uint32_t(m - 1), escBits);
    }
}

// Context update of a regular-mode sample: A, B, N with the RESET interval,
// then the bias correction C.
JLS_INLINE void updateRegular(int32_t* st, int err, int errB, int reset)
{
    int a = addWrapped(st[0], magnitude(err));
    int b = addWrapped(st[2], uint32_t(errB));
    int n = st[1];
    int c = st[3];
    if (n >= reset) {
        a >>= 1;
        b >>= 1;
        n >>= 1;
    }
    ++n;
    if (b <= -n) {
        if (c > -128)
            --c;
        b += n;
        if (b <= -n)
            b = 1 - n;
    } else if (b > 0) {
        if (c < 127)
            ++c;
        b -= n;
        if (b > 0)
            b = 0;
    }
    st[0] = a;
    st[1] = n;
    st[2] = b;
    st[3] = c;
}

// The mapped value of a Golomb code with parameter k whose prefix is limited
// to `limit`: below it, the prefix and k more bits; at it or above, an escape
// of escBits bits, plus 1. A 32-bit word (k is at most 31).
inline uint32_t readMapped(JlsHandle* h, int k, int limit, int escBits)
{
    const int q = JIO_GetUnaryBits(h);
    if (q < limit)
        return k ? (uint32_t(q) << k) | JIO_GetBits(h, k) : uint32_t(q);
    return JIO_GetBits(h, escBits) + 1;
}

// The prediction error of a mapped value: m / 2 when even, -(m + 1) / 2 when
// odd (within 32 bits for every m).
JLS_INLINE int unmap(uint32_t m)
{
    return (m & 1) ? int(-int64_t((m >> 1) + 1)) : int(m >> 1);
}

// A near-lossless reconstruction: brought back by beta into -NEAR ..
// MAXVAL + NEAR and clamped to the alphabet. A value still outside that range
// after the step is one T.87 does not allow: the scan is marked corrupt.
inline int wrapNearLossless(JlsHandle* h, int rx, int maxVal)
{
    const int nearLoss = h->nearLoss;
    if (rx < -nearLoss)
        rx += h->beta;
    else if (rx > maxVal + nearLoss)
        rx -= h->beta;
    if (rx < -nearLoss || rx > maxVal + nearLoss)
        h->scanCorrupt = 1;
    return clampSample(rx, maxVal);
}

// The regular-mode sample coder of the scan's mode.
template <bool LOSSY>
JLS_INLINE int decodePel(JlsHandle* h, int32_t* state, int px, int sign, int maxVal)
{
    if constexpr (LOSSY)
        return Lossy_DecodePel(h, state, px, sign, maxVal);
    else
        return Lossless_DecodePel(h, state, px, sign, maxVal);
}

template <bool LOSSY>
JLS_INLINE int decodePelAfterRun(JlsHandle* h, int ra, int rb, int riType, int maxVal)
{
    if constexpr (LOSSY)
        return Lossy_DecodePelAfterRun(h, ra, rb, riType, maxVal);
    else
        return Lossless_DecodePelAfterRun(h, ra, rb, riType, maxVal);
}

template <bool LOSSY>
JLS_INLINE int encodePel(JlsHandle* h, int32_t* state, int px, int sign, int x, int maxVal)
{
    if constexpr (LOSSY)
        return Lossy_EncodePel(h, state, px, sign, x, maxVal);
    else
        return Lossless_EncodePel(h, state, px, sign, x, maxVal);
}

template <bool LOSSY>
JLS_INLINE int encodePelAfterRun(JlsHandle* h, int ra, int rb, int riType, int x, int maxVal)
{
    if constexpr (LOSSY)
        return Lossy_EncodePelAfterRun(h, ra, rb, riType, x, maxVal);
    else
        return Lossless_EncodePelAfterRun(h, ra, rb, riType, x, maxVal);
}

// The sample of the regular context `ctx` (signed: its sign is the context's).
template <bool LOSSY>
JLS_INLINE int decodeRegular(JlsHandle* h, int ctx, int px)
{
    const int neg = ctx >> 31;
    return decodePel<LOSSY>(h, h->contextTables->state[(ctx ^ neg) - neg], px, neg | 1, h->maxVal);
}

// Context update of a run-interruption sample with the mapped value m.
JLS_INLINE void updateRunInterruption(int32_t* st, bool negative, uint32_t m, int riType, int reset)
{
    if (negative)
        ++st[2];
    st[0] = addWrapped(st[0], uint32_t((uint64_t(m) + 1 - uint64_t(riType)) >> 1));
    if (st[1] == reset) {
        st[0] >>= 1;
        st[1] >>= 1;
        st[2] >>= 1;
    }
    ++st[1];
}

// The run-interruption sample's mapped value and error magnitude, sign and k
// (the parts the lossless and near-lossless decoders share).
struct RunInterruption
{
    uint32_t m;
    uint32_t absErr;
    bool negative;
};

inline RunInterruption readRunInterruption(JlsHandle* h, int32_t* st, int riType, int escBits)
{
    const int temp = addWrapped(st[0], uint32_t(riType ? st[1] >> 1 : 0));
    const int k = golombK(st[1], temp);
    const uint32_t m = readMapped(h, k, h->riLimit, escBits);
    const uint64_t t = uint64_t(m) + uint64_t(riType);
    const uint32_t mapBit = uint32_t(t & 1);
    const uint32_t absErr = uint32_t((t + mapBit) >> 1);
    const bool negative = absErr != 0 && (k != 0 || 2 * st[2] >= st[1]) == bool(mapBit);
    return RunInterruption{m, absErr, negative};
}

// Regular-mode sample: encodes x and answers the reconstructed value.
template <bool LOSSY>
inline int encodeRegular(JlsHandle* h, int32_t* st, int px, int sign, int x, int maxVal)
{
    const int range = h->quantBeta;
    px = clampSample(px + sign * st[3], maxVal);
    int err = sign * (x - px);
    int rx = x;
    if (LOSSY) {
        err = h->quantTable[err];
        rx = clampSample(px + sign * err * (2 * h->nearLoss + 1), maxVal);
    }
    if (err < 0)
        err += range;
    if (err >= (range + 1) / 2)
        err -= range;
    const int k = golombK(st[1], st[0]);
    int m;
    if (!LOSSY && k == 0 && 2 * st[2] <= -st[1])
        m = err >= 0 ? 2 * err + 1 : -2 * (err + 1);
    else
        m = err >= 0 ? 2 * err : -2 * err - 1;
    writeMapped(h, m, k, h->golombLimit, LOSSY ? h->qbpp : h->bpp);
    updateRegular(st, err, LOSSY ? err * (2 * h->nearLoss + 1) : err, int(h->curScan->reset));
    return rx;
}

template <bool LOSSY>
inline int encodeRunInterruption(JlsHandle* h, int ra, int rb, int riType, int x, int maxVal)
{
    int32_t* st = h->contextTables->state[365 + riType];
    const int range = h->quantBeta;
    const int px = riType ? ra : rb;
    const int sign = (!riType && rb < ra) ? -1 : 1;
    int err = sign * (x - px);
    int rx = x;
    if (LOSSY) {
        err = h->quantTable[err];
        rx = px + sign * err * (2 * h->nearLoss + 1);
        rx = clampSample(rx, maxVal);
    }
    if (err < 0)
        err += range;
    if (err >= (range + 1) / 2)
        err -= range;
    const int temp = addWrapped(st[0], uint32_t(riType ? st[1] >> 1 : 0));
    const int k = golombK(st[1], temp);
    const bool map = (k == 0 && err > 0 && 2 * st[2] < st[1]) || (err < 0 && 2 * st[2] >= st[1]) ||
                     (err < 0 && k != 0);
    const int m = 2 * (err < 0 ? -err : err) - riType - int(map);
    writeMapped(h, m, k, h->riLimit, LOSSY ? h->qbpp : h->bpp);
    updateRunInterruption(st, err < 0, uint32_t(m), riType, int(h->curScan->reset));
    return rx;
}

inline int lineResult(JlsHandle* h)
{
    if (h->scanCorrupt || h->bitCount < 0) {
        if (!h->scanCorrupt)
            jprintf(h, "error : scan data ended early\n");
        else
            jprintf(h, "error : corrupt scan data\n");
        h->scanCorrupt = 1;
        return 0;
    }
    return JPEGLS_CheckOk(h);
}

// One line of one component, samples `s` apart.
template <typename T, bool LOSSY>
int decodeLine(JlsHandle* h, T* cur, T* prev, int pels, int comp, int s)
{
    const JciTables* ct = h->contextTables;
    const int nearLoss = LOSSY ? h->nearLoss : 0;
    cur[-s] = prev[0];
    prev[pels * s] = prev[(pels - 1) * s];
    int ra = cur[-s], rc = prev[-s], rb = prev[0];
    int i = 0;
    while (i < pels) {
        const int rd = prev[(i + 1) * s];
        const int idx = contextIndex<T>(ct, rd - rb, rb - rc, rc - ra);
        if (idx != 0) {
            const int x = decodeRegular<LOSSY>(h, ct->map[idx], predict(ra, rb, rc));
            cur[i * s] = T(x);
            rc = rb;
            ra = x;
            rb = rd;
            ++i;
            continue;
        }
        const int run = RunLen_Decode(h, &h->runIndex[comp], pels - i);
        for (int j = 0; j < run; ++j)
            cur[(i + j) * s] = T(ra);
        i += run;
        if (i >= pels)
            break;
        rb = prev[i * s];
        const int diff = ra - rb;
        const int riType = LOSSY ? (diff >= -nearLoss && diff <= nearLoss) : (diff == 0);
        const int x = decodePelAfterRun<LOSSY>(h, ra, rb, riType, h->maxVal);
        cur[i * s] = T(x);
        rc = rb;
        ra = x;
        rb = prev[(i + 1) * s];
        ++i;
        if (h->scanCorrupt)
            break;
    }
    return lineResult(h);
}

// One line of NC sample-interleaved components.
template <typename T, bool LOSSY, int NC>
int decodeLinePixel(JlsHandle* h, T* cur, T* prev, int pels, int)
{
    constexpr int nc = NC;
    const JciTables* ct = h->contextTables;
    for (int c = 0; c < nc; ++c) {
        cur[c - nc] = prev[c];
        prev[pels * nc + c] = prev[(pels - 1) * nc + c];
    }
    int idx[4];
    int i = 0;
    while (i < pels) {
        T* x = cur + i * nc;
        const T* up = prev + i * nc;
        int any = 0;
        for (int c = 0; c < nc; ++c) {
            idx[c] = contextIndex<T>(ct, up[nc + c] - up[c], up[c] - up[c - nc], up[c - nc] - x[c - nc]);
            any |= idx[c];
        }
        if (any) {
            // A component whose own index is 0 uses context 0 with sign +1.
            for (int c = 0; c < nc; ++c)
                x[c] = T(decodeRegular<LOSSY>(h, ct->map[idx[c]], predict(x[c - nc], up[c], up[c - nc])));
            ++i;
            continue;
        }
        const int run = RunLen_Decode(h, &h->runIndex[0], pels - i);
        for (int j = 0; j < run; ++j)
            for (int c = 0; c < nc; ++c)
                x[j * nc + c] = x[c - nc];
        i += run;
        if (i >= pels)
            break;
        x = cur + i * nc;
        up = prev + i * nc;
        for (int c = 0; c < nc; ++c)
            x[c] = T(decodePelAfterRun<LOSSY>(h, x[c - nc], up[c], 0, h->maxVal));
        ++i;
        if (h->scanCorrupt)
            break;
    }
    return lineResult(h);
}

template <typename T, bool LOSSY>
int encodeLine(JlsHandle* h, T* cur, T* prev, int pels, int comp, int s)
{
    const JciTables* ct = h->contextTables;
    const int nearLoss = LOSSY ? h->nearLoss : 0;
    cur[-s] = prev[0];
    prev[pels * s] = prev[(pels - 1) * s];
    int ra = cur[-s], rc = prev[-s], rb = prev[0];
    int i = 0;
    while (i < pels) {
        const int rd = prev[(i + 1) * s];
        const int idx = contextIndex<T>(ct, rd - rb, rb - rc, rc - ra);
        if (idx != 0) {
            const int ctx = ct->map[idx];
            const int x = encodePel<LOSSY>(h, h->contextTables->state[ctx < 0 ? -ctx : ctx], predict(ra, rb, rc),
                                           ctx < 0 ? -1 : 1, cur[i * s], h->maxVal);
            cur[i * s] = T(x);
            rc = rb;
            ra = x;
            rb = rd;
            ++i;
            continue;
        }
        int run = 0;
        while (i + run < pels) {
            const int d = int(cur[(i + run) * s]) - ra;
            if (d < -nearLoss || d > nearLoss)
                break;
            cur[(i + run) * s] = T(ra);
            ++run;
        }
        RunLen_Encode(h, &h->runIndex[comp], run, i + run == pels);
        i += run;
        if (i >= pels)
            break;
        rb = prev[i * s];
        const int diff = ra - rb;
        const int riType = LOSSY ? (diff >= -nearLoss && diff <= nearLoss) : (diff == 0);
        const int x = encodePelAfterRun<LOSSY>(h, ra, rb, riType, cur[i * s], h->maxVal);
        cur[i * s] = T(x);
        rc = rb;
        ra = x;
        rb = prev[(i + 1) * s];
        ++i;
    }
    return JPEGLS_CheckOk(h);
}

template <typename T, bool LOSSY, int NC>
int encodeLinePixel(JlsHandle* h, T* cur, T* prev, int pels, int)
{
    constexpr int nc = NC;
    const JciTables* ct = h->contextTables;
    const int nearLoss = LOSSY ? h->nearLoss : 0;
    for (int c = 0; c < nc; ++c) {
        cur[c - nc] = prev[c];
        prev[pels * nc + c] = prev[(pels - 1) * nc + c];
    }
    int idx[4];
    int i = 0;
    while (i < pels) {
        T* x = cur + i * nc;
        const T* up = prev + i * nc;
        int any = 0;
        for (int c = 0; c < nc; ++c) {
            idx[c] = contextIndex<T>(ct, up[nc + c] - up[c], up[c] - up[c - nc], up[c - nc] - x[c - nc]);
            any |= idx[c];
        }
        if (any) {
            for (int c = 0; c < nc; ++c) {
                const int ctx = ct->map[idx[c]];
                x[c] = T(encodePel<LOSSY>(h, h->contextTables->state[ctx < 0 ? -ctx : ctx],
                                          predict(x[c - nc], up[c], up[c - nc]), ctx < 0 ? -1 : 1, x[c],
                                          h->maxVal));
            }
            ++i;
            continue;
        }
        int run = 0;
        while (i + run < pels) {
            T* p = x + run * nc;
            bool same = true;
            for (int c = 0; c < nc; ++c) {
                const int d = int(p[c]) - int(x[c - nc]);
                same = same && d >= -nearLoss && d <= nearLoss;
            }
            if (!same)
                break;
            for (int c = 0; c < nc; ++c)
                p[c] = x[c - nc];
            ++run;
        }
        RunLen_Encode(h, &h->runIndex[0], run, i + run == pels);
        i += run;
        if (i >= pels)
            break;
        x = cur + i * nc;
        up = prev + i * nc;
        for (int c = 0; c < nc; ++c)
            x[c] = T(encodePelAfterRun<LOSSY>(h, x[c - nc], up[c], 0, x[c], h->maxVal));
        ++i;
    }
    return JPEGLS_CheckOk(h);
}

// Calls the pixel-interleaved line coder instantiated for `comps` (1..4).
template <typename T, bool LOSSY>
using PixelLineFn = int (*)(JlsHandle*, T*, T*, int, int);

template <typename T, bool LOSSY>
int dispatchPixel(PixelLineFn<T, LOSSY> f1, PixelLineFn<T, LOSSY> f2, PixelLineFn<T, LOSSY> f3,
                  PixelLineFn<T, LOSSY> f4, JlsHandle* h, T* cur, T* prev, int pels, int comps)
{
    switch (comps) {
    case 1:
        return f1(h, cur, prev, pels, comps);
    case 2:
        return f2(h, cur, prev, pels, comps);
    case 3:
        return f3(h, cur, prev, pels, comps);
    case 4:
        return f4(h, cur, prev, pels, comps);
    default:
        jprintf(h, "error : %d components in one pixel-interleaved scan\n", comps);
        return 0;
    }
}

} // namespace jcoder
