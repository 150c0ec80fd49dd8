/*
 * Finds, skips and writes markers through the byte calls of the block buffer, so any bit reading
 * or writing has to be stopped first.
 */
#include "jmark.h"

#include "jio.h"
#include "jutil.h"

unsigned readJMark(JlsHandle* h)
{
    for (;;) {
        int c = jgetc(h);
        if (c < 0)
            return 0;
        if (c != 0xFF)
            continue;
        int d = jgetc(h);
        if (d < 0)
            return 0;
        // A second byte below 0x80 means a stuffed 0xFF inside scan data, so the search passes
        // over it and can start in the middle of a scan.
        if (d >= 0x80)
            return 0xFF00u | unsigned(d);
    }
}

int seekJMark(JlsHandle* h, unsigned marker)
{
    for (;;) {
        unsigned m = readJMark(h);
        if (m == 0) {
            jprintf(h, "seekJMark : hit EOF!\n");
            return 0;
        }
        if (m == marker)
            return 1;
    }
}

int skipJMark(JlsHandle* h)
{
    unsigned length = readUW(h);
    // The length counts its own two bytes: 2 is an empty segment, and the loop below starts at 2
    // for the same reason.
    if (h->ioPastEnd || length < 2) {
        jprintf(h, "error : bad segment length %u\n", length);
        return 0;
    }
    for (unsigned i = 2; i < length; ++i) {
        if (jgetc(h) < 0) {
            jprintf(h, "error : segment cut short by the end of the data\n");
            return 0;
        }
    }
    return 1;
}

int writeJMark(JlsHandle* h, unsigned marker)
{
    writeUB(h, 0xFF);
    writeUB(h, marker & 0xFF);
    return h->error == 0;
}
