#pragma once
// Near-lossless JPEG-LS line coding and its quantisation tables.

#include "JlsHandle.h"

#include <cstdint>

// Builds the quantisation tables of the open near-lossless scan; fails when a
// set already exists.
int Lossy_CreateQTables(JlsHandle* h);
void Lossy_DestroyQTables(JlsHandle* h);

// The near-lossless twins of Lossless_DecodePel and the rest: the quantised
// error is checked against the range T.87 allows (a value outside it marks
// the scan corrupt), and the encoders answer the reconstructed sample, which
// replaces x in the line.
int Lossy_DecodePel(JlsHandle* h, int32_t* state, int px, int sign, int maxVal);
int Lossy_DecodePelAfterRun(JlsHandle* h, int ra, int rb, int riType, int maxVal);
int Lossy_EncodePel(JlsHandle* h, int32_t* state, int px, int sign, int x, int maxVal);
int Lossy_EncodePelAfterRun(JlsHandle* h, int ra, int rb, int riType, int x, int maxVal);

int Lossy_DecodePels8b(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comp, int step);
int Lossy_DecodePels16b(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comp, int step);
int Lossy_DecodePels8b_PixelInterleaved(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comps);
int Lossy_DecodePels16b_PixelInterleaved(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comps);

int Lossy_EncodePels8b(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comp, int step);
int Lossy_EncodePels16b(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comp, int step);
int Lossy_EncodePels8b_PixelInterleaved(JlsHandle* h, uint8_t* cur, uint8_t* prev, int pels, int comps);
int Lossy_EncodePels16b_PixelInterleaved(JlsHandle* h, uint16_t* cur, uint16_t* prev, int pels, int comps);
