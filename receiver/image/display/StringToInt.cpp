/*
 * A missing and an overflowing number both fail the stream extraction and give 0.
 */
#include "StringToInt.h"

#include <sstream>

namespace ZyrDisplayInt {

int StringToInt::getInt(const std::string& text) const
{
    std::istringstream in(text);
    int value = 0;
    if (!(in >> value))
        return 0;
    return value;
}

} // namespace ZyrDisplayInt
