/*
 * Defines the destructor of IClipboard out of line, defaulted.
 */
#include "IClipboard.h"

namespace ZyrClipboard {

IClipboard::~IClipboard() = default;

} // namespace ZyrClipboard
