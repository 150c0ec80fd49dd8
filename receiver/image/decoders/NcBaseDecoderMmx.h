#pragma once

#include "NcBaseDecoder.h"

namespace ZyrCodec {

// The NC core for a processor reported to have MMX but not SSE2: it has no
// transform code, so a transform block reads no bits and writes no pixels.
// The processor probe never reports MMX, so it is never made in practice.
class NcBaseDecoderMmx final : public NcBaseDecoder
{
public:
    NcBaseDecoderMmx() = default;
    ~NcBaseDecoderMmx() override = default;

    int* qtable(int, int) override { return nullptr; }
    bool dct_decode(short*, int*, short*) override { return true; }
    bool dct_block(unsigned int*, int, int, int) override { return true; }
    void pblock(unsigned char*, int, int, int, int) override {}
    int decode_planes(plane_t*, int, const unsigned char*, int&) override { return Decoded; }
};

} // namespace ZyrCodec
