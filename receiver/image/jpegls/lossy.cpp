#include "lossy.h"

#include "jcoder.h"

#include <cstdlib>

int Lossy_CreateQTables(JlsHandle* h)
{
    if (h->quantStorage)
        return 0;
    const int range = h->quantBeta;
    const int beta = h->beta;
    const int q = 2 * h->nearLoss + 1;
    int32_t* storage = static_cast<int32_t*>(jalloc(h, size_t(range + beta + 2) * 2 * sizeof(int32_t)));
    if (!storage)
        return 0;
    h->quantStorage = storage;
    h->quantTable = storage + beta;                       // -beta..beta
    h->dequantTable = storage + 2 * beta + 1 + range;     // -range..range
    for (int e = -beta; e <= beta; ++e)
        h->quantTable[e] = e >= 0 ? (e + h->nearLoss) / q : -((h->nearLoss - e) / q);
    for (int v = -range; v <= range; ++v)
        h->dequantTable[v] = v * q;
    return 1;
}

void Lossy_DestroyQTables(JlsHandle* h)
{
    std::free(h->quantStorage);
    h->quantStorage = nullptr;
    h->quantTable = nullptr;
    h->dequantTable = nullptr;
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
