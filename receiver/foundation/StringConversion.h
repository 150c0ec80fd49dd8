#pragma once

#include <climits>
#include <ios>
#include <sstream>
#include <string>

namespace ZyrUtilities {

// Text <-> value conversions of the named settings. Callers pass std::dec.
// fromString reads by stream extraction: leading blanks are skipped, reading stops at
// the first character that cannot continue the value ("12abc" reads 12); it fails when
// no digit follows or the number does not fit an int. Any thread; no state.
template <class T>
bool fromString(T& out, const std::string& text, std::ios_base& (*manip)(std::ios_base&));

template <>
inline bool fromString<int>(int& out, const std::string& text, std::ios_base& (*manip)(std::ios_base&))
{
    std::istringstream in(text);
    int value = 0;
    in >> manip >> value;
    if (in.fail())
        return false;
    out = value;
    return true;
}

// A boolean is an integer extraction whose result is 0 or 1 ("true" and "2" fail).
template <>
inline bool fromString<bool>(bool& out, const std::string& text, std::ios_base& (*manip)(std::ios_base&))
{
    int value = 0;
    if (!fromString<int>(value, text, manip) || (value != 0 && value != 1))
        return false;
    out = value == 1;
    return true;
}

template <>
inline bool fromString<std::string>(std::string& out, const std::string& text,
                                    std::ios_base& (*)(std::ios_base&))
{
    out = text;
    return true;
}

// Writes a value as the settings store it: decimal ints, "1"/"0" for booleans.
template <class T>
std::string toString(const T& value, std::ios_base& (*manip)(std::ios_base&))
{
    std::ostringstream out;
    out << manip << value;
    return out.str();
}

template <>
inline std::string toString<bool>(const bool& value, std::ios_base& (*)(std::ios_base&))
{
    return value ? "1" : "0";
}

template <>
inline std::string toString<std::string>(const std::string& value, std::ios_base& (*)(std::ios_base&))
{
    return value;
}

} // namespace ZyrUtilities
