#include "NcQuantiser.h"

#include "DctQuantizer.h"
#include "WrapArithmetic.h"

#include <array>
#include <cstddef>

namespace ZyrCodec {

namespace {

// Class of a frequency index for the normalisation table.
int frequencyClass(int i)
{
    if (i == 0 || i == 4) {
        return 0;
    }
    return (i & 1) ? 1 : 2;
}

// The normalisation factors of the integer transform by natural index, each
// fixed by its float32 bit pattern (indexed by the pair of frequency classes).
std::array<float, 64> makeDqt()
{
    static const uint32_t kBits[3][3] = {
        {0x3F800000u, 0x3F70F0F0u, 0x3FA1E80Du},
        {0x3F70F0F0u, 0x3F62C2E9u, 0x3F98610Fu},
        {0x3FA1E80Du, 0x3F98610Fu, 0x3FCCCA49u},
    };
    std::array<float, 64> table{};
    for (int p = 0; p < 64; ++p) {
        table[size_t(p)] = fromBits(kBits[frequencyClass(p / 8)][frequencyClass(p % 8)]);
    }
    return table;
}

const std::array<float, 64> dqt = makeDqt();

} // namespace

void NcQuantiser::buildStill(int q, Table tables[4])
{
    build(q, 262144.0f, 4, tables);
}

void NcQuantiser::buildVideo(int q, Table tables[2])
{
    build(q, 65536.0f, 2, tables);
}

// Every step is a separate float32 operation, in the order the encoder uses.
void NcQuantiser::build(int q, float t, int count, Table* tables)
{
    float s;
    if (q <= 49) {
        s = 5000.0f / float(q + 1);
    } else {
        s = 200.0f - (float(q - 1) + float(q - 1));
    }
    const float scaled = s * 0.16f;
    const float f = 1.0f / (scaled + 1.0f);
    const float a = t / f;
    const float qScaled = float(q) * 0.01f;
    const float bDivisor = (2.0f - qScaled) * f;
    const float b = t / bDivisor;
    for (int table = 0; table < count; ++table) {
        const float scale = (count == 4 && table >= 2) ? b : a;
        const float first = float(DCT_Quantizer[table][0]);
        const float dc = b + 0.5f;
        tables[table][0] = q == 101 ? int32_t(t) : saturatingTrunc(dc);
        for (int p = 1; p < 64; ++p) {
            const float product = dqt[size_t(p)] * scale;
            const float stepped = product * float(DCT_Quantizer[table][p]);
            const float ratio = stepped / first;
            const float rounded = ratio + 0.5f;
            tables[table][p] = saturatingTrunc(rounded);
        }
        if (q == 101) {
            for (int p = 0; p < 64; ++p) {
                const float v = dqt[size_t(p)] * t;
                tables[table][p] = saturatingTrunc(v);
            }
        }
    }
}

} // namespace ZyrCodec
