#pragma once

#include "NcBaseDecoder.h"

namespace ZyrCodec {

// The NC core with the transform blocks on SSE2: 16-byte vectors of eight
// 16-bit lanes for the inverse transform and the colour conversion. The kind
// in use on every processor with SSE2 (every x86-64 one).
class NcBaseDecoderSse2 : public NcBaseDecoder
{
public:
    NcBaseDecoderSse2() = default;
    ~NcBaseDecoderSse2() override = default;

    int* qtable(int plane, int select) override;
    bool dct_decode(short* out, int* table, short* dcPredictor) override;
    bool dct_block(unsigned int* dst, int pitch, int width, int height) override;
    void pblock(unsigned char* dst, int stride, int step, int width, int height) override;
    int decode_planes(plane_t* planes, int count, const unsigned char* stream,
                      int& length) override;
};

} // namespace ZyrCodec
