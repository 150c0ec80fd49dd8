#include "TestPattern.h"

#include <algorithm>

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

Ice::ByteSeq TestPattern::raw(const std::string& name, int x, int y, int width, int height, int frame)
{
    Ice::ByteSeq bytes;
    if (width <= 0 || height <= 0)
        return bytes;
    const Kind kind = kindOf(name);
    bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    Ice::Byte* out = bytes.data();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::uint32_t value = pixelOf(kind, x + column, y + row, frame);
            *out++ = static_cast<Ice::Byte>(value & 0xFFu);
            *out++ = static_cast<Ice::Byte>((value >> 8) & 0xFFu);
            *out++ = static_cast<Ice::Byte>((value >> 16) & 0xFFu);
            *out++ = 0;
        }
    }
    return bytes;
}

} // namespace TestPeer
