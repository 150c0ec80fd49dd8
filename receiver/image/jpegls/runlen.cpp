/*
 * Codes runs of equal samples as segments whose length, 2^J, adapts through a run index kept by
 * the caller. Decoder and encoder must step that index identically, or every later run in the scan
 * is misread. Both also leave riLimit ready for the interruption sample.
 */
#include "runlen.h"

const int melLen[32] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                        4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const int melOrder[32] = {1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 8, 8, 8, 8,
                          16, 16, 32, 32, 64, 64, 128, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
const int melNext[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 31};
const int melPrev[32] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                         15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

void RunLen_InitContexts(uint32_t* runIndex, int count)
{
    for (int i = 0; i < count; ++i)
        runIndex[i] = 0;
}

int RunLen_Decode(JlsHandle* h, uint32_t* runIndex, int left)
{
    int count = 0;
    uint32_t ri = *runIndex;
    for (;;) {
        if (JIO_GetBits(h, 1)) {
            count += melOrder[ri];
            if (count >= left) {
                // Only a full segment raises the index. From index 4 with 5 samples left, three 1
                // bits count 2, 4 and 6; the run is cut to 5 and the index stays at 6.
                if (count == left)
                    ri = uint32_t(melNext[ri]);
                *runIndex = ri;
                return left;
            }
            ri = uint32_t(melNext[ri]);
        } else {
            if (melLen[ri])
                count += int(JIO_GetBits(h, melLen[ri]));
            // The limit shrinks by the J bits and the 0 bit just used, with J taken before the
            // index steps back.
            h->riLimit = h->golombLimit - melLen[ri] - 1;
            *runIndex = uint32_t(melPrev[ri]);
            if (count >= left) {
                h->scanCorrupt = 1;
                return left;
            }
            return count;
        }
    }
}

void RunLen_Encode(JlsHandle* h, uint32_t* runIndex, int length, bool endOfLine)
{
    uint32_t ri = *runIndex;
    while (length >= melOrder[ri]) {
        JIO_PutBits(h, 1, 1);
        length -= melOrder[ri];
        ri = uint32_t(melNext[ri]);
    }
    if (endOfLine) {
        // A remainder at the line's end costs one 1 bit, since the decoder cuts the segment to the
        // line.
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
