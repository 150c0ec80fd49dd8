#include "VortaDecoder.h"

#include "DecodeTarget.h"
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
    m_core.reset(new VORTA_Decoder);
    m_core->set_compression_quality(kStartQuality);
}

void VortaDecoder::init(int /*width*/, int height)
{
    m_rowPointers.assign(size_t(std::max(height, 0)), nullptr);
}

void VortaDecoder::deleteCodecBuffer()
{
    std::vector<uint32_t*>().swap(m_rowPointers);
    // The size they were made for goes with them, so the next decode makes
    // them again.
    m_width = 0;
    m_height = 0;
}

bool VortaDecoder::writeImageLines(int x, int y, int w, int h, const uint32_t* const* rows, uint8_t* dst,
                                   size_t dstBytes) const
{
    if (w == 0 || h == 0)
        return true;
    const size_t pitch = size_t(std::max(m_width, 0)) * sizeof(uint32_t);
    // Checked in 64 bits: every value below fits, so no sum or product wraps.
    const bool fits = x >= 0 && y >= 0 && w > 0 && h > 0 && rows != nullptr && dst != nullptr &&
                      int64_t(x) + w <= m_width &&
                      (uint64_t(y) + uint64_t(h)) * pitch <= uint64_t(dstBytes) &&
                      std::all_of(rows, rows + h, [](const uint32_t* row) { return row != nullptr; });
    if (!fits) {
        ZLOG_ERROR(L"VortaDecoder::writeImageLines: refused " << w << L"x" << h << L" at " << x << L","
                                                               << y << L" into an image " << m_width
                                                               << L" wide of " << dstBytes << L" bytes");
        return false;
    }
    const size_t lineBytes = size_t(w) * sizeof(uint32_t);
    for (int i = 0; i < h; ++i) {
        std::memcpy(dst + (size_t(y) + size_t(i)) * pitch + size_t(x) * sizeof(uint32_t), rows[i], lineBytes);
    }
    return true;
}

void VortaDecoder::decode(const Imagery::Image& in, const Imagery::Image& out)
{
    DecodeTarget target;
    if (!target.take(in, out)) {
        ZLOG_ERROR(L"VortaDecoder::decode: resetting decoder due to internal error");
        replaceCore();
        return;
    }
    decode(in.bytes, in.length, target.rect, target.frame);
}

uint32_t VortaDecoder::decode(const uint8_t* payload, size_t length, const UpdateRect& rect,
                              const PixelBufferView& frame)
{
    uint32_t status = VORTA_Base::SizeRefused;
    if (rect.fitsIn(frame) && frame.isWordAligned() && payload != nullptr) {
        if (frame.width != m_width || frame.height != m_height) {
            init(frame.width, frame.height);
            m_width = frame.width;
            m_height = frame.height;
        }
        uint32_t* origin = frame.wordAt(rect.x, rect.y);
        const size_t stride = frame.strideWords();
        for (int i = 0; i < rect.height; ++i) {
            m_rowPointers[size_t(i)] = origin + size_t(i) * stride;
        }
        status = m_core->decode_image(uint32_t(rect.width), uint32_t(rect.height), payload, length,
                                      m_rowPointers.data());
    }
    if (status != 0) {
        ZLOG_ERROR(L"VortaDecoder::decode: resetting decoder due to internal error");
        replaceCore();
    }
    return status;
}

} // namespace ZyrCodec
