#include "RawDecoder.h"

#include "Logger.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Copies one row into the frame buffer. The X server reads the frame buffer,
// not this thread, so on SSE2 the 16-byte blocks bypass the cache: no read of
// the destination's lines before they are written, and the source's lines stay
// cached. Finish a run of rows with finishRows().
void copyRow(unsigned char* to, const unsigned char* from, std::size_t bytes)
{
#if defined(__SSE2__)
    const std::size_t head = (16u - (reinterpret_cast<std::uintptr_t>(to) & 15u)) & 15u;
    if (bytes >= head + 64u) {
        std::memcpy(to, from, head);
        to += head;
        from += head;
        bytes -= head;
        for (; bytes >= 64u; to += 64, from += 64, bytes -= 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
        }
    }
#endif
    std::memcpy(to, from, bytes);
}

// Orders the rows' streaming stores before whatever hands the frame buffer on.
void finishRows()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace

namespace ZyrCodec {

void RawDecoder::decode(std::shared_ptr<Imagery::Image> update, std::shared_ptr<Imagery::Image> frame)
{
    const Imagery::Image& in = *update;
    const Imagery::Image& out = *frame;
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
        copyRow(Imagery::pixelAddress(out, in.x, in.y + row), source, rowBytes);
    finishRows();
}

} // namespace ZyrCodec
