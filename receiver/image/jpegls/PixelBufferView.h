#pragma once
// A view of frame-buffer pixels that a decoder writes into.

#include "PixelView.h" // UpdateRect, shared with the other decoders

namespace ZyrCodec {

// Frame-buffer pixel formats a decoder can write.
enum class PixelFormat
{
    Xrgb32  // 32-bit words 0x00RRGGBB: byte 0 blue, 1 green, 2 red, 3 unused
};

// Pixels owned elsewhere (the display model's frame buffer); the view lives as
// long as one decode call.
struct PixelBufferView
{
    unsigned char* pixels;  // first byte of the top-left pixel
    int width;              // pixels per row
    int height;             // rows
    int strideBytes;        // bytes from one row to the next
    PixelFormat format;
};

} // namespace ZyrCodec
