#pragma once
// The state of one JPEG-LS coder, shared by the library's units. Not part of
// the public API: callers see JlsHandle only as an opaque pointer.

#include "jpegls.h"

#include <cstddef>
#include <cstdint>

// Context-selection tables and context states of one scan.
struct JciTables
{
    int32_t n;              // gradients -n..n are indexed directly
    // Region code r (0..8) of a gradient times 81, 9 and 1, centred: r is 0
    // for a quantised gradient Q of 0, 2Q for a positive Q and 2|Q| - 1 for a
    // negative one. The sum r1*81 + r2*9 + r3 indexes `map`; 0 selects run
    // mode.
    int32_t* table81;
    int32_t* table9;
    int32_t* table1;
    // The signed context of a region index: its magnitude (1..364) is the
    // context number, its sign that of the first nonzero Q. Entry 0 is 0.
    int32_t map[729];
    int32_t state[367][4];  // {A, N, B, C}; 365/366: {A, N, Nn, -}
    void* storage;
};

enum
{
    JLS_IO_BLOCK = 16380,  // bytes per read or write callback call
    JLS_IO_FRONT = 4       // free bytes in front of the block area
};

struct JlsHandle
{
    int reading;
    JlsMessageCB messageCB;
    void* messageUser;
    int error;  // 0 none, 1 out of memory, 2 I/O error

    JlsInfo info;
    int infoValid;
    uint64_t maxImageBytes;

    JciTables* contextTables;
    uint32_t runIndex[8];

    void* lineStorage;
    void* prevLine;
    void* curLine;
    void* xformLine;

    // Byte I/O.
    JlsReadCB readCB;
    void* readUser;
    JlsWriteCB writeCB;
    void* writeUser;
    unsigned char ioBuf[JLS_IO_FRONT + JLS_IO_BLOCK];
    int ioFill;     // bytes in the block area
    int ioPos;      // next byte, from the block area's start (negative: front bytes)
    int ioShort;    // the last block was shorter than asked: no more data after it
    int ioEnded;    // the end of the data was reached
    int ioPastEnd;  // a multi-byte read ran past the end of the data

    // Bit I/O: 64-bit accumulator filled from its most significant bit.
    uint64_t bitAcc;
    int bitCount;      // reading: valid bits (negative once past the data); writing: pending bits
    int bitStopped;    // reading: a marker or the end of the data stopped filling
    int bitAfterFF;    // writing: the last byte emitted was 0xFF

    int curScanIndex;
    JlsScan* curScan;
    int scanCorrupt;   // the scan data broke a rule of the coding

    // Coding parameters of the open scan.
    int golombLimit;
    int riLimit;
    int bpp;
    int qbpp;
    int sixteenBit;
    int bytesPerSample;
    int halfAlphabet;
    int maxVal;
    int nearLoss;
    int quantBeta;  // RANGE
    int beta;
    int ceilHalfQBeta;
    int32_t* quantTable;     // quantised error, indexed -beta..beta
    int32_t* dequantTable;   // q * (2 NEAR + 1), indexed -RANGE..RANGE
    void* quantStorage;

    // Plane geometry and buffers.
    uint32_t planeUnitX;
    uint32_t planeUnitY;
    int needPlaneBufs;
    unsigned char* planeBuf[8];
    size_t planeRowLen[8];  // samples per plane row
    unsigned char* imageBuf;
    uint32_t lineCount;
};
