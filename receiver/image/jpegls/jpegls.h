#pragma once
// The JPEG-LS codec library: a flat procedural API over an opaque handle.
//
// Threads: a handle is used by one thread at a time; handles share nothing
// mutable, so different threads may use different handles at once.
// Ownership: JPEGLS_Create returns a handle the caller owns and releases with
// JPEGLS_Destroy. Pointers returned by the line calls point into the handle and
// stay valid until the next call on it.
// Results: every function answers 1 for success and 0 for failure unless said
// otherwise; reasons go to the message callback.

#include <cstdint>


// One scan of a frame.
struct JlsScan
{
    uint32_t interleave;          // 0 plane, 1 line, 2 pixel
    uint32_t loss;                // NEAR; 0 is lossless
    uint32_t shift;               // point transform (header only)
    int32_t thresholds[3];        // T1..T3, -1 asks for the default
    uint32_t reset;               // RESET
    uint32_t colorSpace;          // 0 none, else 1..255
    uint32_t colorXForm;          // 0..5
    int32_t forwardMatrix[8][8];  // 16.16 fixed point (encoder, transform 5)
    int32_t inverseMatrix[8][8];  // transmitted coefficients (transform 5)
    uint32_t matrixOffset[8];
    uint32_t matrixShift[8];
    uint32_t presetAlphabet;      // MAXVAL + 1 for the default thresholds
    uint32_t components;          // 1..4
    uint32_t componentSelector[8];
    uint32_t hasTable;
    uint32_t tableSize;           // at most 256
    uint32_t tableEntryWidth;     // bytes per entry
    uint32_t table[256];
};

// The description of one frame.
struct JlsInfo
{
    uint32_t width;
    uint32_t height;
    uint32_t alphabet;            // power of two, 4..65536
    uint32_t components;          // 1..8
    uint32_t restart;             // 1 when a restart interval is in force
    uint32_t restartInterval;     // in lines; 0 means no markers
    uint32_t sampX[8];
    uint32_t sampY[8];
    uint32_t componentId[8];
    uint32_t numScans;            // at most 4
    JlsScan scans[4];
};

struct JlsHandle;

typedef unsigned int (*JlsReadCB)(void* user, unsigned char* buffer, unsigned int count);
typedef int (*JlsWriteCB)(void* user, const unsigned char* buffer, unsigned int count);
typedef int (*JlsMessageCB)(void* user, const char* text);
typedef int (*JlsLineWriteCB)(void* user, const unsigned char* line, unsigned int bytes);
typedef int (*JlsLineReadCB)(void* user, unsigned char* line, unsigned int bytes);

// Handle and messages.
JlsHandle* JPEGLS_Create();
void JPEGLS_SetMessageCallback(JlsHandle* h, JlsMessageCB cb, void* user);
void JPEGLS_Destroy(JlsHandle* h);
// Refuses frames whose decoded image (width x height x components x bytes per
// sample) exceeds maxBytes, before anything is allocated; 0 lifts the limit.
void JPEGLS_SetMaxImageBytes(JlsHandle* h, uint64_t maxBytes);
// Abandons an open image so that the handle can start the next one.
void JPEGLS_Abort(JlsHandle* h);

// Decoding.
int JPEGLS_StartDecode(JlsHandle* h, JlsReadCB cb, void* user);
int JPEGLS_GetInfo(JlsHandle* h, JlsInfo* out);
int JPEGLS_Decode(JlsHandle* h, unsigned char* dest, int pitch);
int JPEGLS_DecodeToCB(JlsHandle* h, JlsLineWriteCB cb, void* user);
int JPEGLS_DecodeLine8b(JlsHandle* h, const unsigned char** line);
int JPEGLS_DecodeLine16b(JlsHandle* h, const uint16_t** line);
int JPEGLS_IsStreamJLS(JlsReadCB cb, void* user);
int JPEGLS_NeedPlaneBufs(JlsHandle* h);
int JPEGLS_MakePlaneBufs(JlsHandle* h);
int JPEGLS_CheckNeedPlaneBufs(JlsHandle* h);
int JPEGLS_StartScan(JlsHandle* h);
int JPEGLS_FinishScan(JlsHandle* h);
int JPEGLS_DecodeToPlaneBufs(JlsHandle* h);
int JPEGLS_CheckOk(JlsHandle* h);

// Descriptions and helpers.
void JPEGLS_GetDefaultInfo(JlsInfo* info);
int JPEGLS_SetDefaultThresholds(JlsHandle* h);
int JPEGLS_Predictor(int a, int b, int c);
const char* JPEGLS_GetInterleaveDescription(uint32_t value);
const char* JPEGLS_GetColorXFormDescription(uint32_t value);
const char* JPEGLS_GetColorSpaceDescription(uint32_t value);

// Encoding.
int JPEGLS_StartEncode(JlsHandle* h, JlsWriteCB cb, void* user, const JlsInfo* info);
unsigned char* JPEGLS_GetEncodeLine(JlsHandle* h);
int JPEGLS_EncodeLine8b(JlsHandle* h, unsigned char* line);
int JPEGLS_EncodeLine16b(JlsHandle* h, uint16_t* line);
int JPEGLS_Encode(JlsHandle* h, const unsigned char* source, int pitch);
int JPEGLS_EncodeFromCB(JlsHandle* h, JlsLineReadCB cb, void* user);
int JPEGLS_EncodeFromPlaneBufs(JlsHandle* h);

