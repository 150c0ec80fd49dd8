/*
 * Moves bytes and bits between the handle's block buffer and the caller's callbacks. When reading,
 * ioPos and ioFill bracket the unread bytes of the block; when writing, ioFill counts the bytes
 * still to be handed over. The bit layer on top keeps its valid bits at the top end of the 64-bit
 * bitAcc, dropping stuffed bits as it fills and inserting them as it flushes. Markers and segments
 * go through the byte calls, so scan data has to be bracketed by JIO_BitIOStart and JIO_BitIOStop.
 */
#include "jio.h"

#include <cstring>

namespace {

// Keeps the `keep` unread bytes in front of the block area and reads the next
// block behind them.
void readBlock(JlsHandle* h, int keep)
{
    if (keep > 0)
        std::memmove(h->ioBuf + JLS_IO_FRONT - keep, h->ioBuf + JLS_IO_FRONT + h->ioPos, size_t(keep));
    // A negative position addresses the kept bytes: with one byte kept, ioPos is -1 and the next
    // read takes the last byte of the front margin before it enters the new block.
    h->ioPos = -keep;
    unsigned n = h->readCB(h->readUser, h->ioBuf + JLS_IO_FRONT, JLS_IO_BLOCK);
    // ioFill must stay within the block area even if the callback answers more than it was asked
    // for.
    if (n > JLS_IO_BLOCK)
        n = JLS_IO_BLOCK;
    h->ioFill = int(n);
    // A block that is not full counts as the last one; the callback is not asked again until
    // JIO_Init.
    if (n < JLS_IO_BLOCK)
        h->ioShort = 1;
}

} // namespace

void JIO_Init(JlsHandle* h)
{
    h->ioFill = 0;
    h->ioPos = 0;
    h->ioShort = 0;
    h->ioEnded = 0;
    h->ioPastEnd = 0;
    h->bitAcc = 0;
    h->bitCount = 0;
    h->bitStopped = 0;
    h->bitAfterFF = 0;
    // Fetches the first block at once, so `reading`, readCB and readUser have to be set before
    // this call.
    if (h->reading)
        readBlock(h, 0);
}

int jgetcSlow(JlsHandle* h)
{
    // Reached when the block is used up. A source whose length is an exact multiple of the block
    // size shows its end only here, as a read of no bytes.
    if (!h->ioEnded && !h->ioShort) {
        readBlock(h, 0);
        if (h->ioPos < h->ioFill)
            return h->ioBuf[JLS_IO_FRONT + h->ioPos++];
    }
    // Clearing both positions makes later jgetc calls come back here and answer -1 again.
    h->ioEnded = 1;
    h->ioFill = 0;
    h->ioPos = 0;
    return -1;
}

int JIO_Ensure(JlsHandle* h, int count)
{
    int avail = h->ioFill - h->ioPos;
    if (avail >= count || h->ioEnded || h->ioShort)
        return avail;
    readBlock(h, avail);
    return h->ioFill - h->ioPos;
}

unsigned JIO_ReadUB(JlsHandle* h)
{
    int c = jgetc(h);
    if (c < 0) {
        // The flag stays set until JIO_Init, so a caller can read several values and test once
        // afterwards.
        h->ioPastEnd = 1;
        return 0;
    }
    return unsigned(c);
}

unsigned readUB(JlsHandle* h)
{
    return JIO_ReadUB(h);
}

unsigned readUW(JlsHandle* h)
{
    // The high byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated.
    unsigned hi = readUB(h);
    return (hi << 8) | readUB(h);
}

uint32_t readUI(JlsHandle* h)
{
    return readNbytes(h, 4);
}

uint32_t readNbytes(JlsHandle* h, int count)
{
    uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | readUB(h);
    return v;
}

void JIO_WriteUB(JlsHandle* h, unsigned value)
{
    // A full block is handed over only when the next byte arrives, so the tail of the output, even
    // a full block, waits for JIO_Flush.
    if (h->ioFill >= JLS_IO_BLOCK) {
        const int taken = h->writeCB(h->writeUser, h->ioBuf + JLS_IO_FRONT, JLS_IO_BLOCK);
        h->ioFill = 0;
        if (!taken) {
            // The block is lost, and so is the byte.
            h->error = 2;
            return;
        }
    }
    h->ioBuf[JLS_IO_FRONT + h->ioFill++] = (unsigned char)value;
}

int JIO_Flush(JlsHandle* h)
{
    if (h->ioFill > 0) {
        // On failure ioFill is left as it was, so the bytes stay pending.
        if (!h->writeCB(h->writeUser, h->ioBuf + JLS_IO_FRONT, unsigned(h->ioFill)))
            return 0;
        h->ioFill = 0;
    }
    return 1;
}

void writeUB(JlsHandle* h, unsigned value)
{
    JIO_WriteUB(h, value & 0xFF);
}

void writeUW(JlsHandle* h, unsigned value)
{
    writeNbytes(h, value, 2);
}

void writeUI(JlsHandle* h, uint32_t value)
{
    writeNbytes(h, value, 4);
}

void writeNbytes(JlsHandle* h, uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        JIO_WriteUB(h, (value >> (8 * i)) & 0xFF);
}

void JIO_BitIOStart(JlsHandle* h)
{
    h->bitAcc = 0;
    h->bitCount = 0;
    h->bitStopped = 0;
    h->bitAfterFF = 0;
    if (h->reading)
        JIO_FillBits(h);
}

void JIO_BitIOStop(JlsHandle* h)
{
    if (!h->reading) {
        JIO_FlushBits(h);
        // Fewer bits than a whole byte are left here. An 0xFF written last needs its stuffed byte
        // even with no bits left, or the reader would take it, followed by the 0xFF of the next
        // marker, for a marker itself.
        if (h->bitCount > 0 || h->bitAfterFF) {
            // Pad the last byte with 0 bits; after 0xFF this is the stuffed byte.
            unsigned b = h->bitAfterFF ? unsigned(h->bitAcc >> 57) : unsigned(h->bitAcc >> 56);
            JIO_WriteUB(h, b);
        }
    }
    // Reading: the bytes fetched ahead are scan data or padding before the
    // next marker (filling stops at markers), so the byte position is right.
    h->bitAcc = 0;
    h->bitCount = 0;
    h->bitStopped = 0;
    h->bitAfterFF = 0;
}

void JIO_FillBits(JlsHandle* h)
{
    if (h->bitStopped)
        return;
    while (h->bitCount <= 56) {
        int avail = h->ioFill - h->ioPos;
        // Two bytes are needed because the meaning of 0xFF depends on the byte after it. An
        // ordinary last byte can be used alone; a last 0xFF cannot be judged and ends the filling.
        if (avail < 2) {
            avail = JIO_Ensure(h, 2);
            if (avail < 2) {
                if (avail == 1 && h->ioBuf[JLS_IO_FRONT + h->ioPos] != 0xFF) {
                    h->bitAcc |= uint64_t(h->ioBuf[JLS_IO_FRONT + h->ioPos]) << (56 - h->bitCount);
                    h->bitCount += 8;
                    ++h->ioPos;
                    continue;
                }
                h->bitStopped = 1;
                return;
            }
        }
        const unsigned char* p = h->ioBuf + JLS_IO_FRONT + h->ioPos;
        if (p[0] != 0xFF) {
            h->bitAcc |= uint64_t(p[0]) << (56 - h->bitCount);
            h->bitCount += 8;
            ++h->ioPos;
            continue;
        }
        if (p[1] >= 0x80) {
            h->bitStopped = 1;  // a marker: the scan data ends here
            return;
        }
        // The pair adds 15 bits, so at most 49 may be held: 49 + 15 = 64. Both bytes stay unread
        // until the next fill.
        if (h->bitCount > 49)
            return;  // no room for 0xFF and its stuffed byte yet
        h->bitAcc |= uint64_t(0xFF) << (56 - h->bitCount);
        // The stuffed byte has a 0 on top, which lands on the last 1 bit of the 0xFF; the OR
        // leaves that 1 alone, and only the lower seven bits are new.
        h->bitAcc |= uint64_t(p[1]) << (49 - h->bitCount);
        h->bitCount += 15;
        h->ioPos += 2;
    }
}

namespace {

constexpr int kUnaryCap = 65536;

} // namespace

// Constant data of the library, there before any handle reads a bit.
const uint8_t leadingZerosLUT[256] = {
    8, 7, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

int JIO_GetUnaryBits(JlsHandle* h)
{
    int q = 0;
    for (;;) {
        if (h->bitCount < 8)
            JIO_FillBits(h);
        // A top byte of 00010110 gives z = 3: four bits are consumed and q + 3 is answered. A byte
        // of zeros gives 8, and the count goes on with the next byte.
        const int z = leadingZerosLUT[h->bitAcc >> 56];
        if (z < 8) {
            // The 1 is a valid bit: the bits past the valid ones are 0.
            h->bitAcc <<= z + 1;
            h->bitCount -= z + 1;
            return q + z;
        }
        if (h->bitCount < 8) {
            // The data ended inside the prefix.
            h->bitAcc = 0;
            // The count must end up negative even if some valid zeros were left, since that is how
            // the line coder learns of the early end.
            h->bitCount = h->bitCount < 0 ? h->bitCount : -1;
            return q > kUnaryCap ? q : kUnaryCap;
        }
        h->bitAcc <<= 8;
        h->bitCount -= 8;
        if (q < kUnaryCap)
            q += 8;
    }
}

void JIO_FlushBits(JlsHandle* h)
{
    for (;;) {
        // After 0xFF only seven bits are taken, which leaves the top bit of the next byte 0. Such
        // a byte is at most 0x7F, so it never calls for stuffing itself.
        int need = h->bitAfterFF ? 7 : 8;
        if (h->bitCount < need)
            return;
        unsigned b = unsigned(h->bitAcc >> (64 - need));
        h->bitAcc <<= need;
        h->bitCount -= need;
        JIO_WriteUB(h, b);
        h->bitAfterFF = b == 0xFF;
    }
}

void JIO_PutZeroBits(JlsHandle* h, int n)
{
    // JIO_PutBits leaves at most 31 bits pending, so a piece of 24 fits the accumulator whatever
    // the length of the run.
    while (n > 24) {
        JIO_PutBits(h, 0, 24);
        n -= 24;
    }
    JIO_PutBits(h, 0, n);
}

void JIO_PutUnary(JlsHandle* h, int n)
{
    JIO_PutZeroBits(h, n);
    JIO_PutBits(h, 1, 1);
}

void JIO_PutUnaryMax23(JlsHandle* h, int n)
{
    JIO_PutUnary(h, n);
}
