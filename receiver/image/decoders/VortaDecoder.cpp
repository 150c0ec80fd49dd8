#include "VortaDecoder.h"

#include "DecodeTarget.h"
#include "Logger.h"

#include <algorithm>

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
        ZLOG_DEBUG(L"VortaDecoder::decode: status " << status << L", payload " << length
                                                    << L" bytes");
        replaceCore();
    }
    return status;
}

} // namespace ZyrCodec
