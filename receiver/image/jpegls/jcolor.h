#pragma once
// The library's colour transforms (APP8 segment): the five fixed transforms,
// the transmitted matrix transform and its bit stream, and the fixed-point
// RGB/YUV conversion. Samples of a pixel: s0 blue, s1 green, s2 red.

#include "JlsHandle.h"

#include <cstddef>
#include <vector>

// Forward (encoder) and inverse (decoder) transform of one 8-bit line of
// `width` pixels; 1, or 0 on refusal. Source and destination may be the same.
int JColor_TransformLine8b(JlsHandle* h, const unsigned char* src, unsigned char* dst, int xform);
int JColor_UnTransformLine8b(JlsHandle* h, const unsigned char* src, unsigned char* dst, int xform);
int JColor_TransformLine16b(JlsHandle* h, const uint16_t* src, uint16_t* dst, int xform);
int JColor_UnTransformLine16b(JlsHandle* h, const uint16_t* src, uint16_t* dst, int xform);

void RGB_to_YUV(int r, int g, int b, int* y, int* u, int* v);
void YUV_to_RGB(int y, int u, int v, int* r, int* g, int* b);

// The matrix bit stream of transform 5 (with bit stuffing).
int JColor_WriteMatrix(JlsHandle* h, const JlsScan* scan, std::vector<unsigned char>* out);
int JColor_ReadMatrix(JlsHandle* h, JlsScan* scan, const unsigned char* data, size_t size);
// Byte size of the matrix bit stream, stuffed bits not counted.
int JColor_ComputeMatrixFileSize(JlsHandle* h, const JlsScan* scan);
