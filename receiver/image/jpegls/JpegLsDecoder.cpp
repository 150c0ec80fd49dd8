#include "JpegLsDecoder.h"

#include "DecodeTarget.h"
#include "Logger.h"
#include "WideText.h"
#include "jpegls.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace ZyrCodec {

namespace {

const int32_t kPayloadMarker = 42;
const size_t kHeaderBytes = 8;

// The read state handed to the library for one decode call.
struct JpegLsImageRead
{
    int32_t length;
    int32_t position;
    const unsigned char* data;
};

int32_t readLe32(const unsigned char* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

unsigned int JpegLsDecoderReadImage(void* user, unsigned char* buffer, unsigned int count)
{
    auto* state = static_cast<JpegLsImageRead*>(user);
    const int32_t remaining = state->length - state->position;
    if (remaining <= 0)
        return 0;
    const unsigned int n = unsigned(remaining) < count ? unsigned(remaining) : count;
    std::memcpy(buffer, state->data + state->position, n);
    state->position += int32_t(n);
    return n;
}

int JpegLsDecoderMessageCallback(void*, const char* text)
{
    ZLOG_DEBUG("JPEG-LS decoder message: " << ZyrUtilities::utf8(text));
    return 0;
}

} // namespace

JpegLsDecoder::JpegLsDecoder()
    : m_handle(JPEGLS_Create())
{
    if (!m_handle) {
        ZLOG_ERROR("JpegLsDecoder::JpegLsDecoder: failed to create encoder.");
        return;
    }
    JPEGLS_SetMessageCallback(m_handle, &JpegLsDecoderMessageCallback, nullptr);
}

JpegLsDecoder::~JpegLsDecoder()
{
    if (m_handle) {
        JPEGLS_Destroy(m_handle);
        m_handle = nullptr;
    }
}

bool JpegLsDecoder::fail(const char* text)
{
    ZLOG_ERROR("JpegLsDecoder::decode: " << text);
    // The library keeps a failed image open; abandon it so that the next
    // update decodes normally.
    if (m_handle)
        JPEGLS_Abort(m_handle);
    return false;
}

bool JpegLsDecoder::decode(const unsigned char* payload, size_t payloadSize, const UpdateRect& rect,
                           const PixelBufferView& frame)
{
    if (!m_handle)
        return fail("no library handle, update dropped");
    if (!payload || payloadSize < kHeaderBytes || readLe32(payload) != kPayloadMarker)
        return fail("Corrupt data stream");
    // A negative length gives the library no bytes (its start then fails);
    // one beyond the payload would have it read past the bytes received.
    const int32_t length = readLe32(payload + 4);
    if (length > 0 && uint64_t(length) > payloadSize - kHeaderBytes)
        return fail("Corrupt data stream (stream length exceeds the payload)");
    if (!rect.fitsIn(frame))
        return fail("update rectangle outside the frame buffer");

    const uint64_t rowBytes = uint64_t(rect.width) * PixelBufferView::kBytesPerPixel;
    JPEGLS_SetMaxImageBytes(m_handle, rowBytes * uint64_t(rect.height) + 1);
    JpegLsImageRead state{length, 0, payload + kHeaderBytes};
    if (!JPEGLS_StartDecode(m_handle, &JpegLsDecoderReadImage, &state))
        return fail("StartDecode failed");
    JlsInfo info;
    if (!JPEGLS_GetInfo(m_handle, &info))
        return fail("GetInfo failed");

    // The stream's lines must fit the rectangle: bytes per line (with a
    // mapping table's expansion) and the number of lines.
    const JlsScan& first = info.scans[0];
    const uint64_t expand = first.hasTable ? first.tableEntryWidth : 1;
    const uint64_t lineBytes = uint64_t(info.width) * info.components * (info.alphabet > 256 ? 2 : 1) * expand;
    if (lineBytes > rowBytes || info.height > uint32_t(rect.height))
        return fail("stream does not fit the update rectangle");

    if (!JPEGLS_Decode(m_handle, frame.at(rect.x, rect.y), frame.strideBytes))
        return fail("Decode failed");
    return true;
}

void JpegLsDecoder::decode(const Imagery::Image& in, const Imagery::Image& out)
{
    DecodeTarget target;
    if (!target.take(in, out)) {
        fail("update rectangle outside the frame buffer");
        return;
    }
    decode(in.bytes, in.length, target.rect, target.frame);
}

} // namespace ZyrCodec
