#pragma once
// JPEG-LS headers: reading and writing the frame header, scan headers and the
// segments before them (LSE, DRI, the library's APP7 colour space and APP8
// colour transform), default thresholds and the per-scan coding parameters.

#include "JlsHandle.h"

int JInfo_Read(JlsHandle* h, JlsInfo* info);
int JInfo_ReadFrame(JlsHandle* h, JlsInfo* info);
int JInfo_ReadScan(JlsHandle* h, JlsScan* scan);
int JInfo_ReadExtensions(JlsHandle* h, JlsScan* scan);
// Reads an APP8 segment: 1 when read or skipped, 0 when the data ended in it,
// -1 when its length is below 2.
int JInfo_ReadColorXForm(JlsHandle* h, JlsScan* scan);
// The colour-space code of an APP7 segment, 0 when it is not ours, -1 when
// its length is below 2.
int JInfo_ReadColorSpace(JlsHandle* h);

int JInfo_Write(JlsHandle* h, JlsInfo* info);
int JInfo_WriteFrame(JlsHandle* h, JlsInfo* info);
// `full` 0 writes the SOS alone (later scans of a plane-interleaved image).
int JInfo_WriteScan(JlsHandle* h, JlsScan* scan, int full);
int JInfo_LSE_WriteParams(JlsHandle* h, JlsScan* scan);
int JInfo_LSE_WriteMapTable(JlsHandle* h, JlsScan* scan);
int JInfo_WriteColorXForm(JlsHandle* h, JlsScan* scan);
int JInfo_WriteColorSpace(JlsHandle* h, int code);

int JInfo_NeedLSEParams(JlsHandle* h, JlsScan* scan);
void JInfo_SetDefaultThresholds(uint32_t alphabet, uint32_t nearLoss, int32_t thresholds[3]);
void JInfo_GetDefaultInfo(JlsInfo* info);
// Derives the coding parameters of a scan and makes it the current scan.
int JInfo_PrepForScan(JlsHandle* h, JlsInfo* info, JlsScan* scan);
// Plane geometry of the frame; 0 with a message when unsupported.
int jMakeInverseSampling(JlsHandle* h, JlsInfo* info);
