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

// Decodes a run length (at most `left`, the samples left in the line) from
// the scan's bit stream with the run index *runIndex. A length below `left`
// means a run-interruption sample follows; the run index has then stepped back
// and the handle's riLimit holds the limit for that sample. A length code that
// passes the line's end marks the scan corrupt.
int RunLen_Decode(JlsHandle* h, uint32_t* runIndex, int left);

// Encodes a run of `length` samples; `endOfLine` when the run reaches the
// line's end (no interruption sample follows).
void RunLen_Encode(JlsHandle* h, uint32_t* runIndex, int length, bool endOfLine);
