#include "lossless.h"

#include "jcoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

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

} // namespace

int JCI_Create(JlsHandle* h)
{
    JCI_Destroy(h->contextTables);
    h->contextTables = nullptr;
    const uint32_t a = h->info.alphabet;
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
    t->table81 = storage + n;
    t->table9 = storage + entries + n;
    t->table1 = storage + 2 * entries + n;
    const JlsScan* scan = h->curScan;
    const int nearLoss = int(scan->loss);
    for (int d = -n; d <= n; ++d) {
        const int q = (nearLoss >= h->maxVal) ? 0 : quantiseGradient(d, scan->thresholds, nearLoss);
        t->table81[d] = q * 81;
        t->table9[d] = q * 9;
        t->table1[d] = q;
    }
    const int a0 = std::max(2, (h->quantBeta + 32) / 64);
    for (int i = 0; i < 367; ++i) {
        t->state[i][0] = a0;
        t->state[i][1] = 1;
        t->state[i][2] = 0;
        t->state[i][3] = 0;
    }
    h->contextTables = t;
    return 1;
}

void JCI_Destroy(JciTables* tables)
{
    if (!tables)
        return;
    std::free(tables->storage);
    std::free(tables);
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
