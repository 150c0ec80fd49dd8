/*
 * Runs the core decoder on one update at a time, directly in the output frame. decode sizes the
 * row pointers to the frame, aims them at the update's rectangle and passes them with the payload
 * to the core. The core carries state from one update to the next, so a failed update costs that
 * state: the core is replaced and starts again at the start quality. writeImageLines stands apart
 * and uses only the frame width that decode recorded.
 */
#include "VortaDecoder.h"

#include "Logger.h"

#include <algorithm>
#include <cstring>

namespace ZyrCodec {

VortaDecoder::VortaDecoder()
{
    replaceCore();
}

void VortaDecoder::replaceCore()
{
    core.reset(new VORTA_Decoder);
    core->set_compression_quality(kStartQuality);
}

void VortaDecoder::init(int /*width*/, int rows)
{
    // A negative count becomes an empty list instead of a huge size.
    rowPointers.assign(size_t(std::max(rows, 0)), nullptr);
}

void VortaDecoder::deleteCodecBuffer()
{
    // Swapping with an empty vector releases the memory, which clear() would not do.
    std::vector<uint32_t*>().swap(rowPointers);
    // The size they were made for goes with them, so the next decode makes
    // them again.
    width = 0;
    height = 0;
}

bool VortaDecoder::writeImageLines(int x, int y, int w, int h, const uint32_t* const* rows, uint8_t* dst,
                                   size_t dstBytes) const
{
    // An empty rectangle succeeds before the checks, even with null pointers.
    if (w == 0 || h == 0)
        return true;
    const size_t pitch = size_t(std::max(width, 0)) * sizeof(uint32_t);
    // Checked in 64 bits: every value below fits, so no sum or product wraps.
    const bool fits = x >= 0 && y >= 0 && w > 0 && h > 0 && rows != nullptr && dst != nullptr &&
                      int64_t(x) + w <= width &&
                      (uint64_t(y) + uint64_t(h)) * pitch <= uint64_t(dstBytes) &&
                      std::all_of(rows, rows + h, [](const uint32_t* row) { return row != nullptr; });
    if (!fits) {
        ZLOG_ERROR(L"VortaDecoder::writeImageLines: refused " << w << L"x" << h << L" at " << x << L","
                                                               << y << L" into an image " << width
                                                               << L" wide of " << dstBytes << L" bytes");
        return false;
    }
    const size_t lineBytes = size_t(w) * sizeof(uint32_t);
    for (int i = 0; i < h; ++i) {
        std::memcpy(dst + (size_t(y) + size_t(i)) * pitch + size_t(x) * sizeof(uint32_t), rows[i], lineBytes);
    }
    return true;
}

void VortaDecoder::decode(std::shared_ptr<Imagery::Image> in, std::shared_ptr<Imagery::Image> out)
{
    if (out->width != width || out->height != height) {
        init(out->width, out->height);
        width = out->width;
        height = out->height;
    }
    if (core && !rowPointers.empty()) {
        uint32_t* origin = reinterpret_cast<uint32_t*>(Imagery::pixelAddress(*out, in->x, in->y));
        // The pitch counts 32-bit pixels, not bytes: in a frame 100 wide, row 2 of the update
        // starts 200 elements after its origin.
        const size_t pitch = size_t(out->width);
        for (int i = 0; i < in->height; ++i)
            rowPointers[size_t(i)] = origin + size_t(i) * pitch;
    }
    // A missing payload is passed as length 0, so the first read fails instead of following a null
    // pointer.
    const uint32_t status = core->decode_image(uint32_t(in->width), uint32_t(in->height), in->bytes,
                                               in->bytes ? in->length : 0, rowPointers.data());
    if (status != 0) {
        ZLOG_ERROR(L"VortaDecoder::decode: resetting decoder due to internal error");
        replaceCore();
    }
}

} // namespace ZyrCodec
