#pragma once

#include <cstddef>

namespace ZyrAudio {

// The sample type of one side of a format, with its size in bytes (TypeSize).
enum Type { Type8Bit = 0, Type16Bit = 1, TypeFloat = 2 };

constexpr std::size_t TypeSize[] = {1, 2, 4};

} // namespace ZyrAudio
