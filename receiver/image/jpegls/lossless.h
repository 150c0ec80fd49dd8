#pragma once
// Lossless JPEG-LS line coding and the context tables of a scan.
// Lines are arrays of 8-bit or 16-bit samples with margins in front of the
// first and behind the last sample (the line buffers of the handle).

#include "JlsHandle.h"

#include <cstdint>

// Builds the context tables of the open scan (releasing earlier ones).
int JCI_Create(JlsHandle* h);
void JCI_Destroy(JciTables* tables);

int Lossless_DecodePels8b(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comp, int step);
int Lossless_DecodePels16b(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comp, int step);
int Lossless_DecodePels8b_PixelInterleaved(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comps);
int Lossless_DecodePels16b_PixelInterleaved(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comps);

int Lossless_EncodePels8b(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comp, int step);
int Lossless_EncodePels16b(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comp, int step);
int Lossless_EncodePels8b_PixelInterleaved(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comps);
int Lossless_EncodePels16b_PixelInterleaved(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comps);
