#include "NcDecoder.h"

#include "Cpuid.h"
#include "Logger.h"
#include "NcBaseDecoderMmx.h"
#include "NcBaseDecoderSse2.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace ZyrCodec {

namespace {

static_assert(sizeof(NcBaseDecoderSse2) <= NcDecoder::kBaseMemoryBytes &&
                  sizeof(NcBaseDecoderMmx) <= NcDecoder::kBaseMemoryBytes,
              "the NC core must fit its block");
static_assert(alignof(NcBaseDecoderSse2) <= 16 && alignof(NcBaseDecoderMmx) <= 16,
              "the NC core's block is 16-byte aligned");

constexpr size_t kHeaderBytes = 16;

int32_t readInt32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

// Bytes a stream of length bytes takes in the payload: rounded up to 4, plus 4.
uint64_t pad(int32_t length)
{
    return (uint64_t(int64_t(length)) + 7) & ~uint64_t(3);
}

// One stream: where it starts and how many of its padded bytes lie inside the
// payload (a stream placed past the payload's end has none).
struct Stream
{
    const uint8_t* data = nullptr;
    int length = 0;
};

Stream inside(const uint8_t* payload, size_t size, uint64_t offset, uint64_t bytes)
{
    Stream s;
    if (offset < size) {
        s.data = payload + offset;
        s.length = int(std::min<uint64_t>({bytes, size - offset, uint64_t(INT32_MAX)}));
    }
    return s;
}

// A new core of the given kind in a new 16-byte aligned block, or none when
// there is no memory.
template <class Kind>
NcBaseDecoder* build(void*& memory)
{
    memory = std::aligned_alloc(16, NcDecoder::kBaseMemoryBytes);
    return memory ? new (memory) Kind : nullptr;
}

} // namespace

NcDecoder::NcDecoder() : base(nullptr), baseMemory(nullptr)
{
    const Cpuid cpuid;
    if (cpuid.isSse2Supported()) {
        base = build<NcBaseDecoderSse2>(baseMemory);
        ZLOG_DEBUG(L"NcDecoder::NcDecoder: Creating SSE2 NC decoder");
    } else if (cpuid.isMmxSupported()) {
        base = build<NcBaseDecoderMmx>(baseMemory);
        ZLOG_DEBUG(L"NcDecoder::NcDecoder: Creating MMX NC decoder");
    }
    if (!base) {
        ZLOG_ERROR(L"NcDecoder::NcDecoder: Cannot create NC decoder");
    }
}

NcDecoder::~NcDecoder()
{
    if (base) {
        base->~NcBaseDecoder();
    }
    std::free(baseMemory);
}

void NcDecoder::decode(std::shared_ptr<Imagery::Image> in, std::shared_ptr<Imagery::Image> out)
{
    // Without a core the update is dropped.
    if (!base) {
        return;
    }
    int result = NcBaseDecoder::Malformed;
    const uint8_t* payload = in->bytes;
    const size_t size = payload ? in->length : 0;
    if (size >= kHeaderBytes) {
        const int32_t blockStreamLength = readInt32(payload);
        const int32_t coefficientStreamLength = readInt32(payload + 4);
        const int32_t runStreamLength = readInt32(payload + 8);
        if (blockStreamLength >= 0 && coefficientStreamLength >= 0 && runStreamLength >= 0) {
            // Coefficient stream first, although its length is the second field.
            const uint64_t blockOffset = kHeaderBytes + pad(coefficientStreamLength);
            const uint64_t runOffset = blockOffset + pad(blockStreamLength);
            Stream coefficient = inside(payload, size, kHeaderBytes, pad(coefficientStreamLength));
            Stream block = inside(payload, size, blockOffset, pad(blockStreamLength));
            Stream run = inside(payload, size, runOffset, pad(runStreamLength));
            auto* dst = reinterpret_cast<unsigned int*>(Imagery::pixelAddress(*out, in->x, in->y));
            result = base->decode(dst, unsigned(out->width), block.data, block.length,
                                  coefficient.data, coefficient.length, run.data, run.length,
                                  in->width, in->height);
        }
    }
    if (result != NcBaseDecoder::Decoded) {
        ZLOG_ERROR(L"NcDecoder::decode: Could not perform NC decoding");
    }
}

} // namespace ZyrCodec
