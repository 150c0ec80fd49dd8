#pragma once

#include "VORTA_Base.h"
#include "VORTA_Block.h"

#include <cstdint>

namespace ZyrCodec {

// The Vorta block decoders: colour vectors and the palette, single-, two-,
// three- and multi-colour blocks with their predictor, subdivision into 8x8
// tiles, and transform blocks. Part of the one core object; decoding thread.
// A block's current sub-rectangle must lie inside the update the buffers were
// assigned for; stream errors are recorded in the bit reader and end the
// image at the next block boundary.
class VORTA_Base_Decoder : public VORTA_Base
{
public:
    uint32_t decode_color_vector();
    static void set_color(uint32_t n, uint32_t* colors, uint32_t color);
    static void set_nearest_colors(uint32_t n, uint32_t* colors, uint32_t m,
                                   const uint32_t* candidates);
    static uint32_t nearest_color(uint32_t m, const uint32_t* candidates, uint32_t color);

    void decode_1_color_block(const VORTA_Block& block);
    void decode_2_color_block(const VORTA_Block& block);
    void decode_3_color_block(const VORTA_Block& block);
    void decode_graphics_block(const VORTA_Block& block, uint32_t n);
    void subdivide_block(const VORTA_Block& block);

    void decode_general_block(const VORTA_Block& block);
    bool dct_decoder(int mode, const int32_t* table, VORTA_DCT_Buffer& buffer);
    static void inverse_dct(int32_t* coef);
    void GRcBc_to_RGB(bool transformed, const VORTA_Block& tile);

private:
    enum class Replacement
    {
        TwoColour,
        ThreeColour,
        Graphics
    };
    void prepare_edges(const VORTA_Block& block, uint32_t n, const uint32_t* colors);
    void decode_runs(const VORTA_Block& block, unsigned k, Replacement kind, uint32_t n,
                     const uint32_t* colors);
    uint32_t replacement(Replacement kind, uint32_t predicted, uint32_t n, const uint32_t* colors);
};

} // namespace ZyrCodec
