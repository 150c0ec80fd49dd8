#pragma once
// Run mode of the JPEG-LS coder: the run-order table J and the run-length
// decoder and encoder.

#include "jio.h"

#include <cstdint>

// T.87's J and its companions (2^J, index + 1, index - 1), constants.
extern const int melLen[32];
extern const int melOrder[32];
extern const int melNext[32];
extern const int melPrev[32];

void RunLen_InitContexts(uint32_t* runIndex, int count);

// Decodes a run length (at most `left`) from a bit source with bit() and
// bits(n). A length below `left` means a run-interruption sample follows; the
// run index has then stepped back and *riLimit holds the limit for that
// sample. A length code that passes the line's end sets *corrupt.
template <class Bits>
inline __attribute__((always_inline)) int RunLen_Decode(Bits& in, uint32_t* runIndex, int left, int golombLimit, int* riLimit, bool* corrupt)
{
    int count = 0;
    uint32_t ri = *runIndex;
    for (;;) {
        if (in.bit()) {
            count += melOrder[ri];
            if (count >= left) {
                if (count == left)
                    ri = uint32_t(melNext[ri]);
                *runIndex = ri;
                return left;
            }
            ri = uint32_t(melNext[ri]);
        } else {
            if (melLen[ri])
                count += int(in.bits(melLen[ri]));
            *riLimit = golombLimit - melLen[ri] - 1;
            *runIndex = uint32_t(melPrev[ri]);
            if (count >= left) {
                *corrupt = true;
                return left;
            }
            return count;
        }
    }
}

// Encodes a run of `length` samples; `endOfLine` when the run reaches the
// line's end (no interruption sample follows).
inline void RunLen_Encode(JlsHandle* h, uint32_t* runIndex, int length, bool endOfLine)
{
    uint32_t ri = *runIndex;
    while (length >= melOrder[ri]) {
        JIO_PutBits(h, 1, 1);
        length -= melOrder[ri];
        ri = uint32_t(melNext[ri]);
    }
    if (endOfLine) {
        if (length > 0)
            JIO_PutBits(h, 1, 1);
        *runIndex = ri;
        return;
    }
    JIO_PutBits(h, 0, 1);
    JIO_PutBits(h, uint32_t(length), melLen[ri]);
    h->riLimit = h->golombLimit - melLen[ri] - 1;
    *runIndex = uint32_t(melPrev[ri]);
}
