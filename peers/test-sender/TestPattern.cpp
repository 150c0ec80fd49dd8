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

std::uint32_t TestPattern::pixel(const std::string& name, int x, int y, int frame)
{
    // Unsigned arithmetic: large frame numbers wrap instead of overflowing.
    const unsigned ux = static_cast<unsigned>(x);
    const unsigned uy = static_cast<unsigned>(y);
    const unsigned f = static_cast<unsigned>(frame);
    if (name == "gradient") {
        const unsigned v = (ux + uy + 4u * f) & 0xFFu;
        return (v << 16) | (((ux * 2u) & 0xFFu) << 8) | ((uy * 2u + f) & 0xFFu);
    }
    if (name == "checker") {
        const bool light = (((ux + 4u * f) / 32u) + ((uy + 4u * f) / 32u)) % 2u == 0;
        return light ? 0xE0E0E0u : 0x202060u;
    }
    if (name == "solid")
        return kBars[f % 8u];
    // "bars" and anything else.
    return kBars[((ux + 8u * f) / 64u) % 8u];
}

Ice::ByteSeq TestPattern::raw(const std::string& name, int x, int y, int width, int height, int frame)
{
    Ice::ByteSeq bytes;
    if (width <= 0 || height <= 0)
        return bytes;
    bytes.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::uint32_t value = pixel(name, x + column, y + row, frame);
            bytes.push_back(static_cast<Ice::Byte>(value & 0xFFu));
            bytes.push_back(static_cast<Ice::Byte>((value >> 8) & 0xFFu));
            bytes.push_back(static_cast<Ice::Byte>((value >> 16) & 0xFFu));
            bytes.push_back(0);
        }
    }
    return bytes;
}

} // namespace TestPeer
