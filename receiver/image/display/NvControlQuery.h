#pragma once

#include <string>

namespace ZyrDisplayInt {

// The NV-CONTROL answers the layout needs, behind one seam: the real one asks
// the X server through libXNVCtrl, tests give canned texts. Each call answers
// false when the query fails. Called on the layout's caller thread.
class NvControlQuery
{
public:
    // NV-CONTROL attribute numbers used by the layout.
    static constexpr int kXinerama = 222;
    static constexpr int kCurrentMetaMode = 12;
    static constexpr int kXineramaScreenInfo = 26;

    virtual ~NvControlQuery() = default;
    // Number of X screens (target type X screen).
    virtual bool screenCount(int& count) const = 0;
    // Integer attribute of X screen 0, display mask 0.
    virtual bool intAttribute(int attribute, int& value) const = 0;
    // String attribute of X screen `screen`, display mask 0.
    virtual bool stringAttribute(int screen, int attribute, std::string& text) const = 0;
};

} // namespace ZyrDisplayInt
