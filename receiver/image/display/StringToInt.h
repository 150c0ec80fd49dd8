#pragma once

#include <string>

namespace ZyrDisplayInt {

// Reads the leading decimal number of a text (after white space, with an
// optional sign); the rest is ignored. A text without a number, or with one
// that does not fit an int, reads as 0.
class StringToInt
{
public:
    int getInt(const std::string& text) const;
};

} // namespace ZyrDisplayInt
