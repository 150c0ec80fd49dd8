#pragma once

// Clipboard records compared and printed field by field (size, bytes,
// remaining) in test expectations. Header only, for programs that link the
// interfaces library.

#include "ClipboardSessionIceIntf.h"

#include <ostream>

namespace ZyrClipboard {

inline bool operator==(const ClipboardData& a, const ClipboardData& b)
{
    return a.size == b.size && a.bytes == b.bytes && a.remaining == b.remaining;
}

inline bool operator!=(const ClipboardData& a, const ClipboardData& b)
{
    return !(a == b);
}

inline void PrintTo(const ClipboardData& data, std::ostream* out)
{
    *out << "{size " << data.size << ", " << data.bytes.size() << " bytes, remaining " << data.remaining << "}";
}

} // namespace ZyrClipboard
