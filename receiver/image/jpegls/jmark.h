#pragma once
// JPEG-LS markers: codes, search, skipping and writing.

#include "JlsHandle.h"

enum JlsMarker
{
    JM_SOI = 0xFFD8,
    JM_EOI = 0xFFD9,
    JM_SOF55 = 0xFFF7,
    JM_SOS = 0xFFDA,
    JM_LSE = 0xFFF8,
    JM_DRI = 0xFFDD,
    JM_RST0 = 0xFFD0,
    JM_RST7 = 0xFFD7,
    JM_APP7 = 0xFFE7,
    JM_APP8 = 0xFFE8
};

// The next marker (0xFF00 plus its second byte), or 0 at the end of the data.
unsigned readJMark(JlsHandle* h);
// 1 when the marker was found, 0 (with a message) at the end of the data.
int seekJMark(JlsHandle* h, unsigned marker);
// Skips the segment whose length comes next; 0 on a bad length or early end.
int skipJMark(JlsHandle* h);
// 1 unless an error is set.
int writeJMark(JlsHandle* h, unsigned marker);
