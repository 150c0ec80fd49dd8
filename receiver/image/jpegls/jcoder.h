#pragma once
// The per-sample JPEG-LS coding shared by the lossless and near-lossless units:
// context selection, the regular-mode and run-interruption sample coders and
// the line coders, as templates over the sample type and the NEAR mode.
// Included only by lossless.cpp and lossy.cpp, which instantiate them.

#include "jio.h"
#include "jpegls.h"
#include "jutil.h"
#include "runlen.h"

#include <cstdint>
#include <cstdlib>

namespace jcoder {

inline int predict(int ra, int rb, int rc)
{
    const int mx = ra > rb ? ra : rb;
    const int mn = ra > rb ? rb : ra;
    if (rc >= mx)
        return mn;
    if (rc <= mn)
        return mx;
    return ra + rb - rc;
}

inline int clampSample(int v, int maxVal)
{
    return v < 0 ? 0 : (v > maxVal ? maxVal : v);
}

inline int golombK(int n, int a)
{
    int k = 0;
    while ((int64_t(n) << k) < a)
        ++k;
    return k;
}

// Context index (0 selects run mode) from the three gradients.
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

// Reads a mapped error value: Golomb code of parameter k with the given
// unary limit, escaping with escBits bits.
inline int readMapped(JlsHandle* h, int k, int limit, int escBits)
{
    const int q = JIO_GetUnaryBits(h, limit);
    if (q < limit)
        return k ? (q << k) | int(JIO_GetBits(h, k)) : q;
    if (q > limit)
        h->scanCorrupt = 1;
    return int(JIO_GetBits(h, escBits)) + 1;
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

inline void updateRegular(JlsHandle* h, int32_t* st, int err, int errB)
{
    int a = st[0] + (err < 0 ? -err : err);
    int b = st[2] + errB;
    int n = st[1];
    int c = st[3];
    if (n >= int(h->curScan->reset)) {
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

// Regular-mode sample: decodes and answers the reconstructed value.
template <bool LOSSY>
inline int decodeRegular(JlsHandle* h, int32_t* st, int px, int sign)
{
    const int maxVal = h->maxVal;
    px = clampSample(px + sign * st[3], maxVal);
    const int k = golombK(st[1], st[0]);
    const int m = readMapped(h, k, h->golombLimit, LOSSY ? h->qbpp : h->bpp);
    if (m >= h->quantBeta) {
        h->scanCorrupt = 1;
        return px;
    }
    int err = (m & 1) ? -((m + 1) >> 1) : (m >> 1);
    if (!LOSSY) {
        if (k == 0 && 2 * st[2] <= -st[1])
            err = -(err + 1);
        updateRegular(h, st, err, err);
        return (px + sign * err) & maxVal;
    }
    const int q = 2 * h->nearLoss + 1;
    updateRegular(h, st, err, err * q);
    int rx = px + sign * err * q;
    if (rx < -h->nearLoss)
        rx += h->beta;
    else if (rx > maxVal + h->nearLoss)
        rx -= h->beta;
    return clampSample(rx, maxVal);
}

// Regular-mode sample: encodes x and answers the reconstructed value.
template <bool LOSSY>
inline int encodeRegular(JlsHandle* h, int32_t* st, int px, int sign, int x)
{
    const int maxVal = h->maxVal;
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
    updateRegular(h, st, err, LOSSY ? err * (2 * h->nearLoss + 1) : err);
    return rx;
}

inline void updateRunInterruption(JlsHandle* h, int32_t* st, int err, int m, int riType)
{
    if (err < 0)
        ++st[2];
    st[0] += (m + 1 - riType) >> 1;
    if (st[1] == int(h->curScan->reset)) {
        st[0] >>= 1;
        st[1] >>= 1;
        st[2] >>= 1;
    }
    ++st[1];
}

// Run-interruption sample: Ra and Rb of the sample, its RItype.
template <bool LOSSY>
inline int decodeRunInterruption(JlsHandle* h, int ra, int rb, int riType)
{
    int32_t* st = h->contextTables->state[365 + riType];
    const int temp = st[0] + (riType ? st[1] >> 1 : 0);
    const int k = golombK(st[1], temp);
    const int m = readMapped(h, k, h->riLimit, LOSSY ? h->qbpp : h->bpp);
    if (m > h->quantBeta) {
        h->scanCorrupt = 1;
        return rb;
    }
    const int t = m + riType;
    const int map = t & 1;
    const int absErr = (t + map) >> 1;
    const int err = ((k != 0 || 2 * st[2] >= st[1]) == bool(map)) ? -absErr : absErr;
    updateRunInterruption(h, st, err, m, riType);
    const int px = riType ? ra : rb;
    const int sign = (!riType && rb < ra) ? -1 : 1;
    if (!LOSSY)
        return (px + sign * err) & h->maxVal;
    int rx = px + sign * err * (2 * h->nearLoss + 1);
    if (rx < -h->nearLoss)
        rx += h->beta;
    else if (rx > h->maxVal + h->nearLoss)
        rx -= h->beta;
    return clampSample(rx, h->maxVal);
}

template <bool LOSSY>
inline int encodeRunInterruption(JlsHandle* h, int ra, int rb, int riType, int x)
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
        rx = clampSample(rx, h->maxVal);
    }
    if (err < 0)
        err += range;
    if (err >= (range + 1) / 2)
        err -= range;
    const int temp = st[0] + (riType ? st[1] >> 1 : 0);
    const int k = golombK(st[1], temp);
    const bool map = (k == 0 && err > 0 && 2 * st[2] < st[1]) || (err < 0 && 2 * st[2] >= st[1]) ||
                     (err < 0 && k != 0);
    const int m = 2 * (err < 0 ? -err : err) - riType - int(map);
    writeMapped(h, m, k, h->riLimit, LOSSY ? h->qbpp : h->bpp);
    updateRunInterruption(h, st, err, m, riType);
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
int decodeLine(JlsHandle* h, T* cur, const T* prevIn, int pels, int comp, int s)
{
    T* prev = const_cast<T*>(prevIn);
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
            const int sign = ctx < 0 ? -1 : 1;
            const int x = decodeRegular<LOSSY>(h, h->contextTables->state[ctx < 0 ? -ctx : ctx], predict(ra, rb, rc), sign);
            cur[i * s] = T(x);
            rc = rb;
            ra = x;
            rb = rd;
            ++i;
            continue;
        }
        const int left = pels - i;
        const int run = RunLen_Decode(h, &h->runIndex[comp], left);
        for (int j = 0; j < run; ++j)
            cur[(i + j) * s] = T(ra);
        i += run;
        if (i >= pels)
            break;
        rb = prev[i * s];
        const int diff = ra - rb;
        const int riType = LOSSY ? (diff >= -nearLoss && diff <= nearLoss) : (diff == 0);
        const int x = decodeRunInterruption<LOSSY>(h, ra, rb, riType);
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

// One line of `nc` sample-interleaved components.
template <typename T, bool LOSSY>
int decodeLinePixel(JlsHandle* h, T* cur, const T* prevIn, int pels, int nc)
{
    T* prev = const_cast<T*>(prevIn);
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
            for (int c = 0; c < nc; ++c) {
                const int ctx = ct->map[idx[c]];
                const int sign = ctx < 0 ? -1 : 1;
                x[c] = T(decodeRegular<LOSSY>(h, h->contextTables->state[ctx < 0 ? -ctx : ctx],
                                             predict(x[c - nc], up[c], up[c - nc]), sign));
            }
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
            x[c] = T(decodeRunInterruption<LOSSY>(h, x[c - nc], up[c], 0));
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
            const int x = encodeRegular<LOSSY>(h, h->contextTables->state[ctx < 0 ? -ctx : ctx], predict(ra, rb, rc),
                                               ctx < 0 ? -1 : 1, cur[i * s]);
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
        const int x = encodeRunInterruption<LOSSY>(h, ra, rb, riType, cur[i * s]);
        cur[i * s] = T(x);
        rc = rb;
        ra = x;
        rb = prev[(i + 1) * s];
        ++i;
    }
    return JPEGLS_CheckOk(h);
}

template <typename T, bool LOSSY>
int encodeLinePixel(JlsHandle* h, T* cur, T* prev, int pels, int nc)
{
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
                x[c] = T(encodeRegular<LOSSY>(h, h->contextTables->state[ctx < 0 ? -ctx : ctx],
                                             predict(x[c - nc], up[c], up[c - nc]), ctx < 0 ? -1 : 1, x[c]));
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
            x[c] = T(encodeRunInterruption<LOSSY>(h, x[c - nc], up[c], 0, x[c]));
        ++i;
    }
    return JPEGLS_CheckOk(h);
}

} // namespace jcoder
