#pragma once
// Lossless JPEG-LS line coding and the context tables of a scan.
// Lines are arrays of 8-bit or 16-bit samples with margins in front of the
// first and behind the last sample (the line buffers of the handle).

#include "JlsHandle.h"

#include <cstdint>

// Builds the context tables of the open scan (releasing earlier ones).
int JCI_Create(JlsHandle* h);
void JCI_Destroy(JciTables* tables);

// The regular-mode sample of context state `state` (A, N, B, C) with the
// prediction Px (before the bias correction) and the context's sign: read from
// the scan's bit stream; answers the sample and updates the state.
int Lossless_DecodePel(JlsHandle* h, int32_t* state, int px, int sign, int maxVal);
// The run-interruption sample after a run of Ra values, the sample above
// being Rb, of type riType (1 when Ra = Rb).
int Lossless_DecodePelAfterRun(JlsHandle* h, int ra, int rb, int riType, int maxVal);
// The encoding twins: they write sample x and answer it.
int Lossless_EncodePel(JlsHandle* h, int32_t* state, int px, int sign, int x, int maxVal);
int Lossless_EncodePelAfterRun(JlsHandle* h, int ra, int rb, int riType, int x, int maxVal);

int Lossless_DecodePels8b(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comp, int step);
int Lossless_DecodePels16b(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comp, int step);
int Lossless_DecodePels8b_PixelInterleaved(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comps);
int Lossless_DecodePels16b_PixelInterleaved(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comps);

int Lossless_EncodePels8b(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comp, int step);
int Lossless_EncodePels16b(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comp, int step);
int Lossless_EncodePels8b_PixelInterleaved(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comps);
int Lossless_EncodePels16b_PixelInterleaved(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comps);
