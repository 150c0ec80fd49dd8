#include "TestPattern.h"

#include <algorithm>
#include <cstring>

namespace TestPeer {

namespace {

const std::uint32_t kBars[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};

} // namespace

const std::vector<std::string>& TestPattern::names()
{
    static const std::vector<std::string> all{"bars", "gradient", "checker", "solid"};
    return all;
}

bool TestPattern::isKnown(const std::string& name)
{
    const auto& all = names();
    return std::find(all.begin(), all.end(), name) != all.end();
}

namespace {

enum class Kind { Bars, Gradient, Checker, Solid };

Kind kindOf(const std::string& name)
{
    if (name == "gradient")
        return Kind::Gradient;
    if (name == "checker")
        return Kind::Checker;
    if (name == "solid")
        return Kind::Solid;
    // "bars" and anything else.
    return Kind::Bars;
}

std::uint32_t pixelOf(Kind kind, int x, int y, int frame)
{
    // Unsigned arithmetic: large frame numbers wrap instead of overflowing.
    const unsigned ux = static_cast<unsigned>(x);
    const unsigned uy = static_cast<unsigned>(y);
    const unsigned f = static_cast<unsigned>(frame);
    switch (kind) {
    case Kind::Gradient: {
        const unsigned v = (ux + uy + 4u * f) & 0xFFu;
        return (v << 16) | (((ux * 2u) & 0xFFu) << 8) | ((uy * 2u + f) & 0xFFu);
    }
    case Kind::Checker: {
        const bool light = (((ux + 4u * f) / 32u) + ((uy + 4u * f) / 32u)) % 2u == 0;
        return light ? 0xE0E0E0u : 0x202060u;
    }
    case Kind::Solid:
        return kBars[f % 8u];
    case Kind::Bars:
        break;
    }
    return kBars[((ux + 8u * f) / 64u) % 8u];
}

} // namespace

std::uint32_t TestPattern::pixel(const std::string& name, int x, int y, int frame)
{
    return pixelOf(kindOf(name), x, y, frame);
}

namespace {

// Rows with the same key have the same pixels (in one frame): the bars and the
// solid colour are alike from row to row, the checkerboard within its stripes of
// 32 rows; every row of the gradient is its own.
unsigned rowKey(Kind kind, int y, int frame)
{
    switch (kind) {
    case Kind::Checker:
        return ((static_cast<unsigned>(y) + 4u * static_cast<unsigned>(frame)) / 32u) % 2u;
    case Kind::Gradient:
        return static_cast<unsigned>(y);
    case Kind::Solid:
    case Kind::Bars:
        break;
    }
    return 0;
}

// One row of the rectangle, in the frame buffer's byte order.
template <Kind K>
void fillRow(Ice::Byte* out, int x, int y, int width, int frame)
{
    for (int column = 0; column < width; ++column) {
        const std::uint32_t value = pixelOf(K, x + column, y, frame);
        out[0] = static_cast<Ice::Byte>(value & 0xFFu);
        out[1] = static_cast<Ice::Byte>((value >> 8) & 0xFFu);
        out[2] = static_cast<Ice::Byte>((value >> 16) & 0xFFu);
        out[3] = 0;
        out += 4;
    }
}

void fillRow(Kind kind, Ice::Byte* out, int x, int y, int width, int frame)
{
    switch (kind) {
    case Kind::Gradient:
        return fillRow<Kind::Gradient>(out, x, y, width, frame);
    case Kind::Checker:
        return fillRow<Kind::Checker>(out, x, y, width, frame);
    case Kind::Solid:
        return fillRow<Kind::Solid>(out, x, y, width, frame);
    case Kind::Bars:
        break;
    }
    fillRow<Kind::Bars>(out, x, y, width, frame);
}

} // namespace

Ice::ByteSeq TestPattern::raw(const std::string& name, int x, int y, int width, int height, int frame)
{
    Ice::ByteSeq bytes;
    if (width <= 0 || height <= 0)
        return bytes;
    const Kind kind = kindOf(name);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
    bytes.resize(rowBytes * static_cast<std::size_t>(height));
    // A row like the one above it is copied, not computed again.
    for (int row = 0; row < height; ++row) {
        Ice::Byte* out = bytes.data() + rowBytes * static_cast<std::size_t>(row);
        if (row > 0 && rowKey(kind, y + row, frame) == rowKey(kind, y + row - 1, frame))
            std::memcpy(out, out - rowBytes, rowBytes);
        else
            fillRow(kind, out, x, y + row, width, frame);
    }
    return bytes;
}

} // namespace TestPeer
