/*
 * Builds the context tables of a scan and codes samples without loss, singly or a line at a time.
 * JCI_Create turns the scan's thresholds into gradient lookup tables, a map from region triples to
 * signed context numbers and fresh adaptive state, all hung on the handle, so it has to run before
 * samples are coded. The single-sample decoders combine a prediction with an error read from the
 * stream, update the state and wrap the result to the alphabet. The encoders and line functions
 * hand over to the shared jcoder templates, with the flag false throughout.
 */
#include "lossless.h"

#include "jcoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The tests run from the lowest bound up and rely on ascending thresholds. With thresholds 3, 7,
// 21 and nearLoss 0, a difference of 5 gives 2 and -5 gives -2.
int quantiseGradient(int d, const int32_t t[3], int nearLoss)
{
    if (d <= -t[2])
        return -4;
    if (d <= -t[1])
        return -3;
    if (d <= -t[0])
        return -2;
    if (d < -nearLoss)
        return -1;
    if (d <= nearLoss)
        return 0;
    if (d < t[0])
        return 1;
    if (d < t[1])
        return 2;
    if (d < t[2])
        return 3;
    return 4;
}

// Folds a region of -4..4 into 0..8 so that it can serve as a base-9 digit: 1 becomes 2, -1
// becomes 1, -4 becomes 7.
int regionCode(int q)
{
    return q > 0 ? 2 * q : (q < 0 ? -2 * q - 1 : 0);
}

// Numbers the 364 context pairs: walking the region indices upwards, the first
// one without a number gets the next number, signed by its first nonzero code
// (odd: a negative gradient), and its mirror the same number, opposite sign.
void numberContexts(int32_t map[729])
{
    std::fill(map, map + 729, 0);
    int32_t next = 0;
    // Index 0, where all three regions are 0, is skipped and keeps the number 0.
    for (int idx = 1; idx < 729; ++idx) {
        if (map[idx] != 0)
            continue;
        const int r[3] = {idx / 81, idx / 9 % 9, idx % 9};
        const int first = r[0] != 0 ? r[0] : (r[1] != 0 ? r[1] : r[2]);
        const int32_t sign = (first & 1) ? -1 : 1;
        // Swapping each odd code with the even one above it negates all three gradients, so both
        // triples share one state entry: index 1 gets -1 and its mirror 2 gets 1.
        int mirror = 0;
        for (int c : r)
            mirror = mirror * 9 + (c == 0 ? 0 : ((c & 1) ? c + 1 : c - 1));
        ++next;
        map[idx] = sign * next;
        map[mirror] = -sign * next;
    }
}

} // namespace

// Needs curScan, info.alphabet, maxVal and quantBeta set beforehand. The old tables go first and
// the pointer is cleared, so a failed allocation leaves null in the handle, not a freed pointer.
int JCI_Create(JlsHandle* h)
{
    JCI_Destroy(h->contextTables);
    h->contextTables = nullptr;
    const uint32_t a = h->info.alphabet;
    // The tables cover differences from -n to n only, so with an alphabet above 4501 a larger
    // difference must be limited before the lookup.
    const int n = a <= 256 ? int(a) : int(std::min<uint32_t>(4501, a));
    JciTables* t = static_cast<JciTables*>(jalloc(h, sizeof(JciTables)));
    if (!t)
        return 0;
    const size_t entries = size_t(2 * n + 3);
    int32_t* storage = static_cast<int32_t*>(jalloc(h, 3 * entries * sizeof(int32_t)));
    if (!storage) {
        std::free(t);
        return 0;
    }
    t->storage = storage;
    t->n = n;
    // Each pointer sits on the entry for difference 0, which makes negative indices legal. With n
    // 256 a table takes 515 entries, and table9 points at storage + 771.
    t->table81 = storage + n;
    t->table9 = storage + entries + n;
    t->table1 = storage + 2 * entries + n;
    const JlsScan* scan = h->curScan;
    const int nearLoss = int(scan->loss);
    for (int d = -n; d <= n; ++d) {
        // Once nearLoss reaches maxVal, every difference falls in region 0. The weights 81, 9 and
        // 1 are stored in, so three lookups simply add up to an index into map.
        const int r = (nearLoss >= h->maxVal) ? 0 : regionCode(quantiseGradient(d, scan->thresholds, nearLoss));
        t->table81[d] = r * 81;
        t->table9[d] = r * 9;
        t->table1[d] = r;
    }
    numberContexts(t->map);
    // The starting value grows with quantBeta but never drops below 2: 256 gives 4, 32 gives 2.
    const int a0 = std::max(2, (h->quantBeta + 32) / 64);
    // Entries 1 to 364 belong to the numbered contexts, 365 and 366 to the two run interruption
    // types.
    for (int i = 0; i < 367; ++i) {
        t->state[i][0] = a0;
        t->state[i][1] = 1;
        t->state[i][2] = 0;
        t->state[i][3] = 0;
    }
    h->contextTables = t;
    return 1;
}

// Leaves the handle's own pointer alone, so the caller has to clear it, as JCI_Create does.
void JCI_Destroy(JciTables* tables)
{
    if (!tables)
        return;
    std::free(tables->storage);
    std::free(tables);
}

int Lossless_DecodePel(JlsHandle* h, int32_t* st, int px, int sign, int maxVal)
{
    using namespace jcoder;
    px = clampSample(px + sign * st[3], maxVal);
    // k and the test on st[2] below must see the state as it was before this sample; updateRegular
    // comes after both.
    const int k = golombK(st[1], st[0]);
    // Any mapped value decodes: the sample is taken modulo the alphabet.
    int err = unmap(readMapped(h, k, h->golombLimit, h->bpp));
    if (k == 0 && 2 * st[2] <= -st[1])
        err = -(err + 1);  // k 0: the mapped value is below the limit or an escape, small
    updateRegular(st, err, err, int(h->curScan->reset));
    // The mask wraps modulo the alphabet, a power of two: with maxVal 255, prediction 250 and
    // error 10 give 4. Unsigned arithmetic keeps negative errors well defined.
    return int((uint32_t(px) + uint32_t(sign) * uint32_t(err)) & uint32_t(maxVal));
}

int Lossless_DecodePelAfterRun(JlsHandle* h, int ra, int rb, int riType, int maxVal)
{
    using namespace jcoder;
    int32_t* st = h->contextTables->state[365 + riType];
    const RunInterruption ri = readRunInterruption(h, st, riType, h->bpp);
    updateRunInterruption(st, ri.negative, ri.m, riType, int(h->curScan->reset));
    // Type 1 predicts from ra, type 0 from rb with the error flipped when rb is below ra: ra 100,
    // rb 90 and a decoded error of 3 give 87.
    const int px = riType ? ra : rb;
    const int sign = (!riType && rb < ra) ? -1 : 1;
    const uint32_t err = ri.negative ? 0u - ri.absErr : ri.absErr;
    return int((uint32_t(px) + uint32_t(sign) * err) & uint32_t(maxVal));
}

int Lossless_EncodePel(JlsHandle* h, int32_t* state, int px, int sign, int x, int maxVal)
{
    return jcoder::encodeRegular<false>(h, state, px, sign, x, maxVal);
}

int Lossless_EncodePelAfterRun(JlsHandle* h, int ra, int rb, int riType, int x, int maxVal)
{
    return jcoder::encodeRunInterruption<false>(h, ra, rb, riType, x, maxVal);
}

int Lossless_DecodePels8b(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comp, int step)
{
    return jcoder::decodeLine<uint8_t, false>(h, cur, prev, pels, comp, step);
}

int Lossless_DecodePels16b(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comp, int step)
{
    return jcoder::decodeLine<uint16_t, false>(h, cur, prev, pels, comp, step);
}

int Lossless_DecodePels8b_PixelInterleaved(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comps)
{
    // One instantiation for each component count from 1 to 4 is passed along with comps, in
    // ascending order.
    return jcoder::dispatchPixel<uint8_t, false>(jcoder::decodeLinePixel<uint8_t, false, 1>, jcoder::decodeLinePixel<uint8_t, false, 2>,
                                              jcoder::decodeLinePixel<uint8_t, false, 3>, jcoder::decodeLinePixel<uint8_t, false, 4>, h, cur,
                                              prev, pels, comps);
}

int Lossless_DecodePels16b_PixelInterleaved(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comps)
{
    return jcoder::dispatchPixel<uint16_t, false>(jcoder::decodeLinePixel<uint16_t, false, 1>, jcoder::decodeLinePixel<uint16_t, false, 2>,
                                              jcoder::decodeLinePixel<uint16_t, false, 3>, jcoder::decodeLinePixel<uint16_t, false, 4>, h, cur,
                                              prev, pels, comps);
}

int Lossless_EncodePels8b(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comp, int step)
{
    return jcoder::encodeLine<uint8_t, false>(h, cur, prev, pels, comp, step);
}

int Lossless_EncodePels16b(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comp, int step)
{
    return jcoder::encodeLine<uint16_t, false>(h, cur, prev, pels, comp, step);
}

int Lossless_EncodePels8b_PixelInterleaved(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comps)
{
    return jcoder::dispatchPixel<uint8_t, false>(jcoder::encodeLinePixel<uint8_t, false, 1>, jcoder::encodeLinePixel<uint8_t, false, 2>,
                                              jcoder::encodeLinePixel<uint8_t, false, 3>, jcoder::encodeLinePixel<uint8_t, false, 4>, h, cur,
                                              prev, pels, comps);
}

int Lossless_EncodePels16b_PixelInterleaved(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comps)
{
    return jcoder::dispatchPixel<uint16_t, false>(jcoder::encodeLinePixel<uint16_t, false, 1>, jcoder::encodeLinePixel<uint16_t, false, 2>,
                                              jcoder::encodeLinePixel<uint16_t, false, 3>, jcoder::encodeLinePixel<uint16_t, false, 4>, h, cur,
                                              prev, pels, comps);
}
