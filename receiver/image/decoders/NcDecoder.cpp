#include "NcDecoder.h"

#include "Cpuid.h"
#include "DecodeTarget.h"
#include "Logger.h"

#include <algorithm>

namespace ZyrCodec {

namespace {

constexpr size_t kHeaderBytes = 16;

int32_t readInt32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

// The part of [offset, offset + size) that lies inside the payload.
NcBaseDecoder::Stream clip(const uint8_t* payload, size_t length, uint64_t offset, uint64_t size)
{
    NcBaseDecoder::Stream s;
    if (offset >= length) {
        return s;
    }
    s.data = payload + offset;
    s.length = size_t(std::min<uint64_t>(size, length - offset));
    return s;
}

} // namespace

NcDecoder::NcDecoder()
{
    create(Cpuid().isSse2Supported(), NcTransform::bestPath());
}

NcDecoder::NcDecoder(NcTransform::Path path)
{
    create(true, path);
}

void NcDecoder::create(bool sse2, NcTransform::Path path)
{
    if (sse2) {
        m_base.reset(new NcBaseDecoder(path));
        ZLOG_DEBUG(L"NcDecoder::NcDecoder: Creating SSE2 NC decoder");
        return;
    }
    ZLOG_ERROR(L"NcDecoder::NcDecoder: Cannot create NC decoder");
}

uint64_t NcDecoder::paddedLength(int32_t length)
{
    return (uint64_t(int64_t(length)) + 7) & ~uint64_t(3);
}

bool NcDecoder::locateStreams(const uint8_t* payload, size_t length, Streams& streams)
{
    if (payload == nullptr || length < kHeaderBytes) {
        return false;
    }
    const int32_t blockLength = readInt32(payload);
    const int32_t coefficientLength = readInt32(payload + 4);
    const int32_t runLength = readInt32(payload + 8);
    if (blockLength < 0 || coefficientLength < 0 || runLength < 0) {
        return false;
    }
    const uint64_t coefficientOffset = kHeaderBytes;
    const uint64_t blockOffset = coefficientOffset + paddedLength(coefficientLength);
    const uint64_t runOffset = blockOffset + paddedLength(blockLength);
    streams.coefficient = clip(payload, length, coefficientOffset, paddedLength(coefficientLength));
    streams.block = clip(payload, length, blockOffset, paddedLength(blockLength));
    streams.run = clip(payload, length, runOffset, paddedLength(runLength));
    return true;
}

void NcDecoder::decode(const Imagery::Image& in, const Imagery::Image& out)
{
    // Without a core (no SSE2) the update is dropped.
    if (!m_base)
        return;
    DecodeTarget target;
    if (!target.take(in, out)) {
        ZLOG_ERROR(L"NcDecoder::decode: Could not perform NC decoding");
        return;
    }
    decode(in.bytes, in.length, target.rect, target.frame);
}

bool NcDecoder::decode(const uint8_t* payload, size_t length, const UpdateRect& rect,
                       const PixelBufferView& frame)
{
    if (!m_base)
        return false;
    Streams streams;
    int result = NcBaseDecoder::Malformed;
    if (rect.fitsIn(frame) && frame.isWordAligned() && locateStreams(payload, length, streams)) {
        result = m_base->decode(frame.wordAt(rect.x, rect.y), frame.strideWords(), rect.width,
                                rect.height, streams.block, streams.coefficient, streams.run);
    }
    if (result != NcBaseDecoder::Decoded) {
        ZLOG_ERROR(L"NcDecoder::decode: Could not perform NC decoding");
        return false;
    }
    return true;
}

} // namespace ZyrCodec
