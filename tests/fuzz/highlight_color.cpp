// Feeds arbitrary bytes as a session window's highlight colour text to its parser,
// and checks that the parse does not depend on what follows the fourth field.
#include "HighlightColor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Receiver::HighlightColor color = Receiver::HighlightColor::parse(text);
    const Receiver::HighlightColor again = Receiver::HighlightColor::parse(text + " 1 2 3 4 5");
    const bool hasFourFields = [&text] {
        int fields = 0;
        bool inField = false;
        for (char c : text) {
            if (c == ' ')
                inField = false;
            else if (!inField && ++fields)
                inField = true;
        }
        return fields >= 4;
    }();
    // The opacity compared bit for bit: a NaN read twice is the same NaN.
    const bool same = std::memcmp(&color.alpha, &again.alpha, sizeof color.alpha) == 0 &&
                      color.red == again.red && color.green == again.green &&
                      color.blue == again.blue;
    if (hasFourFields && !same)
        __builtin_trap(); // fields after the fourth must change nothing
    return 0;
}
