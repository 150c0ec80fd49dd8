/*
 * Codes samples to within nearLoss of their source by sending prediction errors in steps of 2 *
 * nearLoss + 1. The line functions select the near-lossless form of the shared jcoder templates,
 * while the single-sample functions decode or encode one value against a context state. Everything
 * shared lives in the handle: the quantisation tables, the bit stream, the contexts and the
 * scanCorrupt mark that a decoder sets on an impossible error. The tables belong to one scan and
 * must be released before the next set is built.
 */
#include "lossy.h"

#include "jcoder.h"

#include <cstdlib>

int Lossy_CreateQTables(JlsHandle* h)
{
    // An existing set is left alone and answered with 0, so Lossy_DestroyQTables has to run before
    // another scan's tables can be built.
    if (h->quantStorage)
        return 0;
    const int range = h->quantBeta;
    const int beta = h->beta;
    const int q = 2 * h->nearLoss + 1;
    // One block holds both tables, 2 * beta + 1 entries and then 2 * range + 1. Each table pointer
    // is set to its zero entry, so negative errors can be used as indexes directly.
    int32_t* storage = static_cast<int32_t*>(jalloc(h, size_t(range + beta + 2) * 2 * sizeof(int32_t)));
    if (!storage)
        return 0;
    h->quantStorage = storage;
    h->quantTable = storage + beta;                       // -beta..beta
    h->dequantTable = storage + 2 * beta + 1 + range;     // -range..range
    // Rounds to the nearest step, symmetrically about zero: with nearLoss 2 the step is 5, so -2
    // to 2 give 0, 3 to 7 give 1 and -3 gives -1.
    for (int e = -beta; e <= beta; ++e)
        h->quantTable[e] = e >= 0 ? (e + h->nearLoss) / q : -((h->nearLoss - e) / q);
    for (int v = -range; v <= range; ++v)
        h->dequantTable[v] = v * q;
    return 1;
}

void Lossy_DestroyQTables(JlsHandle* h)
{
    // Only quantStorage owns memory; the other two point into it, so all three are cleared
    // together.
    std::free(h->quantStorage);
    h->quantStorage = nullptr;
    h->quantTable = nullptr;
    h->dequantTable = nullptr;
}

int Lossy_DecodePel(JlsHandle* h, int32_t* st, int px, int sign, int maxVal)
{
    using namespace jcoder;
    // st[3] is the bias correction C, applied with the context's sign before the error is added.
    px = clampSample(px + sign * st[3], maxVal);
    const int k = golombK(st[1], st[0]);
    const uint32_t m = readMapped(h, k, h->golombLimit, h->qbpp);
    // A quantised error outside the range T.87 allows fails the line.
    if (m >= uint32_t(h->quantBeta)) {
        h->scanCorrupt = 1;
        return px;
    }
    const int qstep = 2 * h->nearLoss + 1;
    const int err = unmap(m);
    // The context takes both the quantised error and its full-size value. With nearLoss 2, err -1
    // goes in with -5; px 100 and sign -1 then give 105 before wrapping.
    updateRegular(st, err, err * qstep, int(h->curScan->reset));
    return wrapNearLossless(h, px + sign * err * qstep, maxVal);
}

int Lossy_DecodePelAfterRun(JlsHandle* h, int ra, int rb, int riType, int maxVal)
{
    using namespace jcoder;
    // States 365 and 366 follow the regular contexts and serve the two interruption types.
    int32_t* st = h->contextTables->state[365 + riType];
    const RunInterruption ri = readRunInterruption(h, st, riType, h->qbpp);
    if (ri.m > uint32_t(h->quantBeta)) {
        h->scanCorrupt = 1;
        return rb;
    }
    updateRunInterruption(st, ri.negative, ri.m, riType, int(h->curScan->reset));
    // The quantised error must lie where T.87 allows it, as in regular mode.
    const int err = ri.negative ? -int(ri.absErr) : int(ri.absErr);
    // With quantBeta 52 and ceilHalfQBeta 26, errors from -26 to 25 pass.
    if (err < h->ceilHalfQBeta - h->quantBeta || err > h->ceilHalfQBeta - 1) {
        h->scanCorrupt = 1;
        return rb;
    }
    const int px = riType ? ra : rb;
    // For type 0 the error is counted in the direction from Rb towards Ra, so its sign flips when
    // Ra is the larger.
    const int sign = (!riType && rb < ra) ? -1 : 1;
    return wrapNearLossless(h, px + sign * err * (2 * h->nearLoss + 1), maxVal);
}

int Lossy_EncodePel(JlsHandle* h, int32_t* state, int px, int sign, int x, int maxVal)
{
    return jcoder::encodeRegular<true>(h, state, px, sign, x, maxVal);
}

int Lossy_EncodePelAfterRun(JlsHandle* h, int ra, int rb, int riType, int x, int maxVal)
{
    return jcoder::encodeRunInterruption<true>(h, ra, rb, riType, x, maxVal);
}

int Lossy_DecodePels8b(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comp, int step)
{
    return jcoder::decodeLine<uint8_t, true>(h, cur, prev, pels, comp, step);
}

int Lossy_DecodePels16b(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comp, int step)
{
    return jcoder::decodeLine<uint16_t, true>(h, cur, prev, pels, comp, step);
}

int Lossy_DecodePels8b_PixelInterleaved(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comps)
{
    return jcoder::dispatchPixel<uint8_t, true>(jcoder::decodeLinePixel<uint8_t, true, 1>, jcoder::decodeLinePixel<uint8_t, true, 2>,
                                                jcoder::decodeLinePixel<uint8_t, true, 3>, jcoder::decodeLinePixel<uint8_t, true, 4>, h, cur,
                                                prev, pels, comps);
}

int Lossy_DecodePels16b_PixelInterleaved(JlsHandle* h, uint16_t*, uint16_t*, int, int)
{
    jprintf(h, "error : no lossy 16bit pixel-interleave in this implementation!\n");
    return 0;
}

int Lossy_EncodePels8b(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comp, int step)
{
    return jcoder::encodeLine<uint8_t, true>(h, cur, prev, pels, comp, step);
}

int Lossy_EncodePels16b(JlsHandle* h, uint16_t*, uint16_t*, int, int, int)
{
    jprintf(h, "error : no lossy 16bit encoding in this implementation!\n");
    return 0;
}

int Lossy_EncodePels8b_PixelInterleaved(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comps)
{
    return jcoder::dispatchPixel<uint8_t, true>(jcoder::encodeLinePixel<uint8_t, true, 1>, jcoder::encodeLinePixel<uint8_t, true, 2>,
                                                jcoder::encodeLinePixel<uint8_t, true, 3>, jcoder::encodeLinePixel<uint8_t, true, 4>, h, cur,
                                                prev, pels, comps);
}

int Lossy_EncodePels16b_PixelInterleaved(JlsHandle* h, uint16_t*, uint16_t*, int, int)
{
    jprintf(h, "error : no lossy 16bit encoding in this implementation!\n");
    return 0;
}
