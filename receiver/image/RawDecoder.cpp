#include "RawDecoder.h"

#include "Logger.h"

#include <cstring>

namespace ZyrCodec {

void RawDecoder::decode(const Imagery::Image& in, const Imagery::Image& out)
{
    if (!out.bytes || !Imagery::rectangleInside(in, out)) {
        ZLOG_ERROR("RawDecoder::decode: rectangle outside the frame buffer");
        return;
    }
    const std::size_t needed = Imagery::rectangleBytes(in);
    if (needed == 0)
        return;  // an empty rectangle: nothing to read or write
    const std::size_t received = in.bytes ? in.length : 0;
    if (received < needed) {
        ZLOG_ERROR("RawDecoder::decode: payload of " << received << " bytes, " << needed
                                                     << " needed for " << in.width << "x"
                                                     << in.height);
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(in.width) * 4u;
    const unsigned char* source = in.bytes;
    for (int row = 0; row < in.height; ++row, source += rowBytes)
        std::memcpy(Imagery::pixelAddress(out, in.x, in.y + row), source, rowBytes);
}

} // namespace ZyrCodec
