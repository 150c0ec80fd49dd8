#pragma once
// A view of frame-buffer pixels that a decoder writes into.

#include <cstddef>
#include <cstdint>

namespace ZyrCodec {

// Frame-buffer pixel formats a decoder can write.
enum class PixelFormat
{
    Xrgb32 // 32-bit words 0x00RRGGBB: byte 0 blue, 1 green, 2 red, 3 unused
};

// The frame buffer as every image decoder sees it: rows of pixels a byte stride
// apart. The pixels are owned elsewhere (the display model's frame buffer); the
// view lives as long as one decode call, on that call's thread.
struct PixelBufferView
{
    static constexpr int kBytesPerPixel = 4; // Xrgb32

    unsigned char* pixels = nullptr; // first byte of the top-left pixel
    int width = 0;                   // pixels per row
    int height = 0;                  // rows
    int strideBytes = 0;             // bytes from one row to the next
    PixelFormat format = PixelFormat::Xrgb32;

    // True when the view describes rows it can hold: pixels set, a known format,
    // sizes not negative, rows at least width pixels apart (without overflow).
    bool isValid() const
    {
        return pixels != nullptr && format == PixelFormat::Xrgb32 && width >= 0 && height >= 0 &&
               int64_t(strideBytes) >= int64_t(width) * kBytesPerPixel;
    }

    // True when every pixel is an aligned 32-bit word, as the decoders that
    // write whole pixels (wordAt) need.
    bool isWordAligned() const
    {
        return reinterpret_cast<uintptr_t>(pixels) % alignof(uint32_t) == 0 &&
               strideBytes % int(sizeof(uint32_t)) == 0;
    }

    // First byte of pixel (x, y); the caller has checked that it is inside.
    unsigned char* at(int x, int y) const
    {
        return pixels + ptrdiff_t(y) * strideBytes + ptrdiff_t(x) * kBytesPerPixel;
    }

    // Pixel (x, y) as a word; only when isWordAligned() and inside.
    uint32_t* wordAt(int x, int y) const { return reinterpret_cast<uint32_t*>(at(x, y)); }

    // Words from one row to the next; only when isWordAligned().
    size_t strideWords() const { return size_t(strideBytes) / sizeof(uint32_t); }
};

} // namespace ZyrCodec
