#pragma once

#include <cstdint>

namespace ZyrCodec {

// The four base tables of quantisation steps that both the NC and the Vorta
// codec scale by quality: entry p (8 x row + column) of table t. Constant data.
extern const uint8_t DCT_Quantizer[4][64];

} // namespace ZyrCodec
