// Fuzzes the JPEG-LS library's decode entry: arbitrary bytes as a stream,
// decoded whole and line by line on one handle, under a size limit.
#include "jpegls.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t pos;
};

unsigned readInput(void* user, unsigned char* buffer, unsigned count)
{
    auto* in = static_cast<Input*>(user);
    // pos never passes size, so the subtraction cannot wrap; once the input is used up this copies
    // nothing and returns 0.
    const size_t n = in->size - in->pos < count ? in->size - in->pos : count;
    std::memcpy(buffer, in->data + in->pos, n);
    in->pos += n;
    return unsigned(n);
}

int ignore(void*, const char*)
{
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JlsHandle* h = JPEGLS_Create();
    JPEGLS_SetMessageCallback(h, ignore, nullptr);
    JPEGLS_SetMaxImageBytes(h, 1 << 20);
    for (int pass = 0; pass < 2; ++pass) {
        // A fresh Input rewinds to byte 0, so the line-by-line pass reads the same stream as the
        // whole decode before it.
        Input in{data, size, 0};
        if (!JPEGLS_StartDecode(h, readInput, &in)) {
            JPEGLS_Abort(h);
            continue;
        }
        JlsInfo info;
        if (!JPEGLS_GetInfo(h, &info))
            __builtin_trap();
        const size_t bps = info.alphabet > 256 ? 2 : 1;
        // Bytes, not samples: width 10 with 3 components and an alphabet above 256 gives 10 * 3 *
        // 2 = 60.
        const size_t line = size_t(info.width) * info.components * bps;
        bool ok = true;
        if (pass == 0) {
            // Room for a mapping table's expansion to three bytes per sample.
            std::vector<unsigned char> out(line * 3 * info.height + 1);
            ok = JPEGLS_Decode(h, out.data(), int(line * 3)) != 0;
        } else {
            for (uint32_t y = 0; y < info.height && ok; ++y) {
                if (bps == 1) {
                    const unsigned char* p = nullptr;
                    ok = JPEGLS_DecodeLine8b(h, &p) != 0;
                    // Two ORed bytes never exceed 0xFF, so this cannot trap; it makes the first
                    // and last byte of the returned line be read, which a sanitizer can check. A
                    // zero line would make the last index wrap.
                    if (ok && line && (p[0] | p[line - 1]) == 0x100)
                        __builtin_trap();
                } else {
                    const uint16_t* p = nullptr;
                    ok = JPEGLS_DecodeLine16b(h, &p) != 0;
                    // The index counts 16-bit samples, so a 60-byte line ends at p[29].
                    if (ok && line && (p[0] | p[line / 2 - 1]) == 0x10000)
                        __builtin_trap();
                }
            }
        }
        if (!ok)
            JPEGLS_Abort(h);
    }
    JPEGLS_Destroy(h);
    return 0;
}
