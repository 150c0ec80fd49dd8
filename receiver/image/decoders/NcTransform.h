#pragma once

#include <cstddef>
#include <cstdint>

namespace ZyrCodec {

// The two arithmetic kernels of NC transform blocks: the 8x8 integer inverse
// transform and the YCbCr to 0x00RRGGBB conversion, each as a portable version
// and an SSE2 version giving identical results. Stateless; any thread.
class NcTransform final
{
public:
    enum class Path
    {
        Portable,
        Sse2
    };

    // True when this build and processor can run the SSE2 kernels.
    static bool sse2Available();
    // The fastest path available.
    static Path bestPath();

    // Inverse-transforms 64 coefficients (natural order) into 64 samples,
    // row-major. Both arrays 16-byte aligned; they may not overlap.
    static void inverse(Path path, const int16_t* coefficients, int16_t* samples);
    // Converts the three planes (64 samples each, row-major) into 8 rows of 8
    // pixels at dst, rows pitch pixels apart.
    static void convert(Path path, const int16_t* y, const int16_t* cb, const int16_t* cr,
                        uint32_t* dst, size_t pitch);

    static void inversePortable(const int16_t* coefficients, int16_t* samples);
    static void convertPortable(const int16_t* y, const int16_t* cb, const int16_t* cr,
                                uint32_t* dst, size_t pitch);
    // Only when sse2Available().
    static void inverseSse2(const int16_t* coefficients, int16_t* samples);
    static void convertSse2(const int16_t* y, const int16_t* cb, const int16_t* cr, uint32_t* dst,
                            size_t pitch);
};

} // namespace ZyrCodec
