#pragma once

#include <string>

namespace Receiver {

// The Setup Mode tint of a session window as its setting text gives it: opacity,
// red, green and blue, separated by blanks ("0.5 128 128 128"). Plain data and
// a parser of untrusted text (a settings file, the command line, the automation
// interface); no range is imposed here (the view bounds what it draws).
struct HighlightColor
{
    double alpha = 0.0;
    int red = 0;
    int green = 0;
    int blue = 0;

    // Fields are split at the space character only (runs and ends give no empty
    // field); the first is read as a decimal number (the longest prefix that
    // forms one, in the C locale; 0.0 when none), the next three as decimal
    // integers (likewise, 0 when none). Missing fields are read
    // from the text of the last field present; fields after the fourth are
    // ignored. Never throws.
    static HighlightColor parse(const std::string& text);
};

} // namespace Receiver
