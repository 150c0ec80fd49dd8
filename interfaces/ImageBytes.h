#pragma once

#include <Ice/BuiltinSequences.h>

#include <utility>

namespace Imagery {

// The image data of putImageUpdate travels as a range of bytes (["cpp:array"]):
// the servant reads it where Ice received it, without a copy. Bytes is that
// range; bytesOf views a byte sequence as one (valid while the sequence lives
// unchanged).
typedef std::pair<const Ice::Byte*, const Ice::Byte*> Bytes;

inline Bytes bytesOf(const Ice::ByteSeq& sequence)
{
    return Bytes(sequence.data(), sequence.data() + sequence.size());
}

} // namespace Imagery
