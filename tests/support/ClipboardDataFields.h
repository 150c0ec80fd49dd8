#pragma once

// Clipboard records printed field by field (size, byte count, remaining) in
// test expectations, so that a failed comparison of large records stays
// readable. Header only, for programs that link the interfaces library.

#include "ClipboardSessionIceIntf.h"

#include <ostream>

namespace ZyrClipboard {

inline void PrintTo(const ClipboardData& data, std::ostream* out)
{
    *out << "{size " << data.size << ", " << data.bytes.size() << " bytes, remaining " << data.remaining << "}";
}

} // namespace ZyrClipboard
