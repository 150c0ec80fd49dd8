#include "HighlightColor.h"

#include <algorithm>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace Receiver {

namespace {

std::vector<std::string> splitAtBlanks(const std::string& text)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find(' ', start);
        const std::string::size_type stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            fields.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return fields;
}

// The number at the start of field, read as strtod reads it in the C locale
// (the user's locale must not turn "0.5" into 0).
double leadingNumber(const std::string& field)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale ? strtod_l(field.c_str(), nullptr, cLocale)
                   : std::strtod(field.c_str(), nullptr);
}

// The integer at the start of field, as strtol reads it; the value goes on as
// read (the view takes any int).
int leadingInteger(const std::string& field)
{
    return static_cast<int>(std::strtol(field.c_str(), nullptr, 10));
}

} // namespace

HighlightColor HighlightColor::parse(const std::string& text)
{
    HighlightColor color;
    const std::vector<std::string> fields = splitAtBlanks(text);
    if (fields.empty())
        return color;
    // Field i, or the last one present.
    const auto field = [&fields](std::size_t i) -> const std::string& {
        return fields[std::min(i, fields.size() - 1)];
    };
    color.alpha = leadingNumber(field(0));
    color.red = leadingInteger(field(1));
    color.green = leadingInteger(field(2));
    color.blue = leadingInteger(field(3));
    return color;
}

} // namespace Receiver
