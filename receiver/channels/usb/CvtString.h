#pragma once

#include <ios>
#include <sstream>
#include <string>

// Reads one value from the front of text as a formatted stream read does
// (leading white space skipped, whatever follows the value ignored), in the
// number base that base sets (std::dec, std::hex). True when a value was read;
// otherwise result is what the failed extraction left (0 for numbers).
template <typename T>
bool cvt_string(T& result, const std::string& text, std::ios_base& (*base)(std::ios_base&))
{
    std::istringstream stream(text);
    return !(stream >> base >> result).fail();
}
