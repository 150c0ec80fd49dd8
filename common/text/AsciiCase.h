#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Case folding of the ASCII letters alone, the same in every locale. Names from the wire,
// the hardware and settings files ("[Settings]", "INPUT", "Mic") are compared this way: the
// C library's tolower, toupper and strcasecmp follow the user's locale once a Qt program has
// set it, and in a Turkish locale 'I' and 'i' are not each other's capital there.
// Pure; any thread.
namespace AsciiCase {

constexpr char lower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upper(char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowered(std::string text)
{
    for (char& c : text)
        c = lower(c);
    return text;
}

// Orders a and b as their upper-case forms compare, byte by byte, a prefix first:
// negative, zero or positive.
inline int compare(std::string_view a, std::string_view b) noexcept
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(upper(a[i]));
        const auto cb = static_cast<unsigned char>(upper(b[i]));
        if (ca != cb)
            return ca > cb ? 1 : -1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

inline bool equal(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() && compare(a, b) == 0;
}

inline bool startsWith(std::string_view text, std::string_view prefix) noexcept
{
    return text.size() >= prefix.size() && equal(text.substr(0, prefix.size()), prefix);
}

} // namespace AsciiCase
