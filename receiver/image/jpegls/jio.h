#pragma once
// Byte and bit input/output of the JPEG-LS library: the block buffer between
// the library and its read and write callbacks, and the bit reader and writer
// with bit stuffing (a 0 bit after every 0xFF byte).
//
// The bit reader stops filling at a marker (0xFF followed by 0x80 or more) and
// at the end of the data; bits asked for beyond that read as 0 and drive the
// valid-bit count negative, which the line decoders report as a failure.

#include "JlsHandle.h"

#include <cstdint>

void JIO_Init(JlsHandle* h);
int JIO_Flush(JlsHandle* h);

int jgetcSlow(JlsHandle* h);
// Next byte, or -1 at the end of the data.
inline int jgetc(JlsHandle* h)
{
    if (h->ioPos < h->ioFill)
        return h->ioBuf[JLS_IO_FRONT + h->ioPos++];
    return jgetcSlow(h);
}
// Next byte; 0 past the end of the data (noted in ioPastEnd).
unsigned JIO_ReadUB(JlsHandle* h);
unsigned readUB(JlsHandle* h);
unsigned readUW(JlsHandle* h);
uint32_t readUI(JlsHandle* h);
uint32_t readNbytes(JlsHandle* h, int count);
// Makes `count` (at most JLS_IO_FRONT) unread bytes available if the data has
// them; answers how many are available.
int JIO_Ensure(JlsHandle* h, int count);

void JIO_WriteUB(JlsHandle* h, unsigned value);
void writeUB(JlsHandle* h, unsigned value);
void writeUW(JlsHandle* h, unsigned value);
void writeUI(JlsHandle* h, uint32_t value);
void writeNbytes(JlsHandle* h, uint32_t value, int count);

void JIO_BitIOStart(JlsHandle* h);
void JIO_BitIOStop(JlsHandle* h);

// Reading.
void JIO_FillBits(JlsHandle* h);

// The next n bits (1 <= n <= 32).
inline uint32_t JIO_GetBits(JlsHandle* h, int n)
{
    if (h->bitCount < n)
        JIO_FillBits(h);
    uint32_t v = uint32_t(h->bitAcc >> (64 - n));
    h->bitAcc <<= n;
    h->bitCount -= n;
    return v;
}

// Leading zero bits of a byte: 8 for 0, 7 - floor(log2 b) for b = 1 to 255.
extern const uint8_t leadingZerosLUT[256];

// Counts the 0 bits up to the next 1 bit, a byte at a time through
// leadingZerosLUT, and consumes them and that 1: the whole prefix, however
// long. Counts beyond any escape limit mean the same to the callers, so the
// count stops growing at 65536. When the data ends inside the prefix, the
// valid-bit count is left below zero (the line's result reports it) and the
// count answered is at least 65536.
int JIO_GetUnaryBits(JlsHandle* h);

// Writing.
void JIO_FlushBits(JlsHandle* h);
// Writes the low n bits of value (0 <= n <= 32, value < 2^n).
inline void JIO_PutBits(JlsHandle* h, uint32_t value, int n)
{
    if (n == 0)
        return;
    h->bitAcc |= uint64_t(value) << (64 - h->bitCount - n);
    h->bitCount += n;
    if (h->bitCount >= 32)
        JIO_FlushBits(h);
}
void JIO_PutZeroBits(JlsHandle* h, int n);
// n zero bits and a 1 bit.
void JIO_PutUnary(JlsHandle* h, int n);
void JIO_PutUnaryMax23(JlsHandle* h, int n);
