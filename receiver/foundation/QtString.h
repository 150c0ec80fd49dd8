#pragma once

#include <QString>

#include <iosfwd>
#include <string>

namespace IceUtil {
class Exception;
}

namespace ZyrUtilities {

// Conversions between QString and the narrow and wide texts of the log.
class QtString final
{
public:
    // The UTF-8 encoding of text, ending at its first NUL character.
    static std::string convertToUtf8StdString(const QString& text);
};

} // namespace ZyrUtilities

// Writes the UTF-8 bytes of text, one byte per wide character (see WideText).
std::wostream& operator<<(std::wostream& out, const QString& text);

// Writes "file:line: " when the exception knows where it was raised, then its Ice type name.
std::wostream& operator<<(std::wostream& out, const IceUtil::Exception& e);
