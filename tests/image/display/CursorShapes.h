#pragma once

#include <Cursors.h>

#include <cstdint>
#include <vector>

// Builders of the sender's cursor shapes for the cursor tests.
namespace CursorShapes {

inline Imagery::IImage image(int width, int height, int bitsPerPixel, std::vector<uint8_t> data)
{
    Imagery::IImage i;
    i.codec = ZyrCodec::CodecRaw;
    i.x = 0;
    i.y = 0;
    i.width = width;
    i.height = height;
    i.bitsPerPixel = bitsPerPixel;
    i.data.assign(data.begin(), data.end());
    return i;
}

inline Cursors::ICursorShapeData base(int width, int height, int hotX = 0, int hotY = 0)
{
    Cursors::ICursorShapeData s{};
    s.hotX = static_cast<short>(hotX);
    s.hotY = static_cast<short>(hotY);
    s.width = static_cast<short>(width);
    s.height = static_cast<short>(height);
    s.andMask = image(0, 0, 1, {});
    s.xorMask = image(0, 0, 1, {});
    return s;
}

// A Windows shape of 1-bit AND and XOR images (rows of ceil(width / 8) bytes).
inline Cursors::ICursorShapeData windowsMono(int width, int height, std::vector<uint8_t> andBits,
                                             std::vector<uint8_t> xorBits)
{
    Cursors::ICursorShapeData s = base(width, height);
    s.senderType = Cursors::WindowsSender;
    s.andMask = image(width, height, 1, std::move(andBits));
    s.xorMask = image(width, height, 1, std::move(xorBits));
    return s;
}

// Little-endian bytes of 0xAARRGGBB pixels.
inline std::vector<uint8_t> argbBytes(const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> out;
    for (uint32_t p : pixels)
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(p >> (8 * k)));
    return out;
}

// A Windows shape with a 32-bit XOR image; an empty AND image when andBits is empty.
inline Cursors::ICursorShapeData windowsColour(int width, int height, std::vector<uint8_t> andBits,
                                               const std::vector<uint32_t>& pixels, bool hasAlpha)
{
    Cursors::ICursorShapeData s = base(width, height);
    s.senderType = Cursors::WindowsSender;
    s.hasAlpha = hasAlpha;
    s.andMask = andBits.empty() ? image(0, 0, 1, {}) : image(width, height, 1, std::move(andBits));
    s.xorMask = image(width, height, 32, argbBytes(pixels));
    return s;
}

// An X11 sender's shape: rows of the padded length for width.
inline Cursors::ICursorShapeData x11(int width, int height, std::vector<uint8_t> source,
                                     std::vector<uint8_t> mask, bool lsbFirst)
{
    Cursors::ICursorShapeData s = base(width, height);
    s.senderType = Cursors::X11Sender;
    s.lsbFirst = lsbFirst;
    s.andMask = image(width, height, 1, std::move(source));
    s.xorMask = image(width, height, 1, std::move(mask));
    s.foreRed = static_cast<short>(0xFFFF);
    s.foreGreen = static_cast<short>(0x8000);
    s.foreBlue = 0;
    s.backRed = 0x1234;
    s.backGreen = 0x5678;
    s.backBlue = static_cast<short>(0x9ABC);
    return s;
}

} // namespace CursorShapes
