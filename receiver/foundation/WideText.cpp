/*
 * Carries narrow UTF-8 bytes through wide log streams and back. Each byte becomes one wide
 * character on the way in, and toUtf8 writes characters below 256 out again as single bytes, so
 * the original sequences survive unchanged.
 */
#include "WideText.h"

#include <cstdint>
#include <cstring>
#include <ostream>

namespace ZyrUtilities {

std::wostream& WideText::writeBytes(std::wostream& out, const char* bytes)
{
    const std::size_t n = std::strlen(bytes);
    std::wstring wide(n, L'\0');
    // The cast through unsigned char stops sign extension: a negative byte 0xC3 would otherwise
    // widen to 0xFFFFFFC3, which toUtf8 turns into '?'.
    for (std::size_t i = 0; i < n; ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    return out << wide;
}

std::wostream& WideText::writeBytes(std::wostream& out, const std::string& bytes)
{
    // Passing c_str() means the text ends at its first zero byte.
    return writeBytes(out, bytes.c_str());
}

std::wostream& operator<<(std::wostream& out, Utf8Bytes bytes)
{
    return WideText::writeBytes(out, bytes.text);
}

std::string WideText::toUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c < 0x100) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // 0x416 gives 0xD0 then 0x96.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += '?';
        }
    }
    return out;
}

} // namespace ZyrUtilities
