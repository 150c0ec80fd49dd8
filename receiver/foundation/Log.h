#pragma once

namespace ZyrUtilities {
namespace Log {

// Levels: a line of level L is written when the logger's level is at least L.
enum Level : int { NONE = 0, FATAL = 1, ERROR = 2, WARN = 3, INFO = 4, DEBUG = 5 };

// Where LoggerBase::setFile sends the log. Other values behave like NO_OUTPUT.
enum FileType : int {
    NO_OUTPUT = 0,
    STANDARD_ERROR = 1,
    TRUNCATE = 2,
    APPEND = 3,
    ROLLING = 4,
};

// The eight-character prefix of a level ("WARN  - "); empty for anything else.
const wchar_t* prefix(int level);

} // namespace Log
} // namespace ZyrUtilities
