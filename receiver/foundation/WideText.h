#pragma once

#include <iosfwd>
#include <string>

namespace ZyrUtilities {

// The log's text rules. Log lines are built in wide streams; narrow texts (UTF-8
// bytes) go in one byte per wide character, and toUtf8 turns the stream back into
// UTF-8: a wide character below 256 is taken as such a byte, anything above is a
// real code point and is encoded. No locale is involved either way.
class WideText final
{
public:
    static std::wostream& writeBytes(std::wostream& out, const std::string& bytes);
    static std::wostream& writeBytes(std::wostream& out, const char* bytes);
    static std::string toUtf8(const std::wstring& text);
};

// Streams a narrow UTF-8 text into a log line: ZLOG_INFO("path " << utf8(path));
struct Utf8Bytes
{
    const char* text;
};
inline Utf8Bytes utf8(const char* text)
{
    return {text ? text : ""};
}
inline Utf8Bytes utf8(const std::string& text)
{
    return {text.c_str()};
}
std::wostream& operator<<(std::wostream& out, Utf8Bytes bytes);

} // namespace ZyrUtilities
