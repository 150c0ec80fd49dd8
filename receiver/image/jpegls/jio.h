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

// The bit reader's accumulator and valid-bit count, handed by value so that
// line decoders can keep them in registers.
struct JlsBitState
{
    uint64_t acc;
    int count;
};
// Refills a detached bit state from the handle's byte buffer.
JlsBitState JIO_Refill(JlsHandle* h, JlsBitState state);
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
// Counts 0 bits up to the next 1 bit and consumes that 1. Stops counting once
// the count passes cap (a corrupt stream).
inline int JIO_GetUnaryBits(JlsHandle* h, int cap)
{
    int q = 0;
    for (;;) {
        if (h->bitCount < 32)
            JIO_FillBits(h);
        uint64_t acc = h->bitAcc;
        int z = acc ? __builtin_clzll(acc) : 64;
        if (z < 32) {
            h->bitAcc = acc << (z + 1);
            h->bitCount -= z + 1;
            return q + z;
        }
        h->bitAcc = acc << 32;
        h->bitCount -= 32;
        q += 32;
        if (q > cap)
            return q;
    }
}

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
