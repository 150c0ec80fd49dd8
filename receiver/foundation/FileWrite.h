#pragma once

#include <string>

namespace ZyrUtilities {

// Writes all of text to the open descriptor fd, going on after interrupted and
// partial writes; false when a write failed before the end. Any thread.
bool writeWhole(int fd, const std::string& text);

} // namespace ZyrUtilities
