#pragma once

#include "VORTA_Base_Decoder.h"

#include <cstddef>
#include <cstdint>

namespace ZyrCodec {

// Entry point of the Vorta core: decodes one image stream (markers, mode,
// activity map, strip) of an update written through per-row pointers.
// Decoding thread only; the rows and the stream are borrowed for one call.
class VORTA_Decoder : public VORTA_Base_Decoder
{
public:
    static constexpr uint32_t kStartMarker = 188;
    static constexpr uint32_t kStripMarker = 220;
    static constexpr uint32_t kEndMarker = 172;

    // Decodes a stream of length bytes for an update of width x height pixels,
    // row r written through rows[r] (width pixels each). Returns 0 or a status
    // (see VORTA_Base::State; 6 for a wrong start marker). Never reads outside
    // the stream; running out of it is status 5.
    uint32_t decode_image(uint32_t width, uint32_t height, const uint8_t* data, size_t length,
                          uint32_t* const* rows);

    void decode_activity(uint32_t mode, const VORTA_Block& block);
    uint32_t block_activity(const VORTA_Block& block);
    void decode_strip(const VORTA_Block& block);

    // The size of the blocks a strip of this height is divided into.
    static void strip_block_size(uint32_t height, uint32_t& bw, uint32_t& bh);
};

} // namespace ZyrCodec
