#include "JpegLsDecoder.h"

#include "Logger.h"
#include "WideText.h"
#include "jpegls.h"

#include <cstddef>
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
    : handle(JPEGLS_Create())
{
    if (!handle) {
        ZLOG_ERROR("JpegLsDecoder::JpegLsDecoder: failed to create encoder.");
        return;
    }
    JPEGLS_SetMessageCallback(handle, &JpegLsDecoderMessageCallback, nullptr);
}

JpegLsDecoder::~JpegLsDecoder()
{
    if (handle) {
        JPEGLS_Destroy(handle);
        handle = nullptr;
    }
}

void JpegLsDecoder::fail(const char* text)
{
    ZLOG_ERROR("JpegLsDecoder::decode: " << text);
    // The library keeps a failed image open; abandon it so that the next
    // update decodes normally.
    JPEGLS_Abort(handle);
}

void JpegLsDecoder::decode(std::shared_ptr<Imagery::Image> update, std::shared_ptr<Imagery::Image> frame)
{
    // Without a library handle there is nothing to decode with: dropped.
    if (!handle)
        return;
    const Imagery::Image& in = *update;
    const Imagery::Image& out = *frame;
    const int32_t pitch = out.stride * 4;
    unsigned char* destination = out.bytes + ptrdiff_t(in.y) * pitch + ptrdiff_t(in.x) * 4;
    const unsigned char* payload = in.bytes;
    if (!payload || in.length < kHeaderBytes || readLe32(payload) != kPayloadMarker)
        return fail("Corrupt data stream");
    // A negative length gives the library no bytes (its start then fails);
    // one beyond the payload would have it read past the bytes received.
    const int32_t length = readLe32(payload + 4);
    if (length > 0 && uint64_t(length) > in.length - kHeaderBytes)
        return fail("Corrupt data stream (stream length exceeds the payload)");

    // Nothing larger than the rectangle is allocated for the stream's frame.
    const uint64_t rowBytes = uint64_t(in.width) * 4u;
    JPEGLS_SetMaxImageBytes(handle, rowBytes * uint64_t(in.height) + 1);
    JpegLsImageRead state{length, 0, payload + kHeaderBytes};
    if (!JPEGLS_StartDecode(handle, &JpegLsDecoderReadImage, &state))
        return fail("StartDecode failed");
    JlsInfo info;
    if (!JPEGLS_GetInfo(handle, &info))
        return fail("GetInfo failed");

    // The stream's lines must fit the rectangle: bytes per line (with a
    // mapping table's expansion) and the number of lines.
    const JlsScan& first = info.scans[0];
    const uint64_t expand = first.hasTable ? first.tableEntryWidth : 1;
    const uint64_t lineBytes = uint64_t(info.width) * info.components * (info.alphabet > 256 ? 2 : 1) * expand;
    if (lineBytes > rowBytes || info.height > uint32_t(in.height))
        return fail("stream does not fit the update rectangle");

    if (!JPEGLS_Decode(handle, destination, pitch))
        fail("Decode failed");
}

} // namespace ZyrCodec
