/*
 * Reads and writes the JPEG-LS headers that surround the coded data, and derives the coding
 * constants of a scan. Reading finds the start marker, then the frame header, then takes the
 * segments in any order until the scan header ends the loop; writing emits the same pieces in a
 * fixed order. The frame must come first, since the scan and matrix code take the alphabet and
 * component count from the handle. Functions mostly return 1 or 0. Input errors are gathered in
 * `ioPastEnd` and output errors in `error`, so groups of reads or writes are checked together
 * afterwards.
 */
#include "jinfo.h"

#include "jcolor.h"
#include "jio.h"
#include "jmark.h"
#include "jpegls.h"
#include "jutil.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const uint32_t kTagColorSpace = 0x726C6F63;  // "rloc"
const uint32_t kTagColorXForm = 0x6D726678;  // "mrfx"

int endOfData(JlsHandle* h, const char* where)
{
    jprintf(h, "%s : unexpected end of data\n", where);
    return 0;
}

// A length below 2 can also come from input that ran out while the length was being read, so that
// case is told apart and reported as such.
int badSegmentLength(JlsHandle* h, const char* segment)
{
    if (h->ioPastEnd)
        return endOfData(h, "ReadScan");
    jprintf(h, "ReadScan : %s segment of length below 2\n", segment);
    return 0;
}

int skipBytes(JlsHandle* h, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (jgetc(h) < 0)
            return 0;
    return 1;
}

} // namespace

// Sets a one-component, 256-level image with one scan. Thresholds of -1 stand for "use the
// defaults", and together with a reset of 64 they let JInfo_NeedLSEParams see that no parameter
// segment is needed.
void JInfo_GetDefaultInfo(JlsInfo* info)
{
    std::memset(info, 0, sizeof *info);
    info->alphabet = 256;
    info->components = 1;
    info->numScans = 1;
    for (int i = 0; i < 8; ++i) {
        info->sampX[i] = 1;
        info->sampY[i] = 1;
        info->componentId[i] = uint32_t(i + 1);
    }
    for (JlsScan& s : info->scans) {
        s.interleave = 1;
        s.thresholds[0] = s.thresholds[1] = s.thresholds[2] = -1;
        s.reset = 64;
        s.presetAlphabet = 256;
        s.components = 1;
        for (int i = 0; i < 8; ++i)
            s.componentSelector[i] = uint32_t(i + 1);
    }
}

// Scales the basic thresholds 3, 7, 21 to the alphabet and widens them with the allowed loss. For
// 256 levels the factor is 1 and the basic values come out unchanged; with a loss of 2 they become
// 9, 17, 35. With 4096 levels or more the factor stays at 16, giving 18, 67, 276 without loss.
void JInfo_SetDefaultThresholds(uint32_t alphabet, uint32_t nearLoss, int32_t t[3])
{
    static const int basic[3] = {3, 7, 21};
    const int n = int(nearLoss);
    // 129 is the smallest alphabet for which the factor below is not 0.
    if (alphabet >= 129) {
        const int f = int((std::min<uint32_t>(alphabet, 4096) + 127) / 256);
        for (int i = 0; i < 3; ++i)
            t[i] = f * (basic[i] - i - 2) + i + 2 + (3 + 2 * i) * n;
    } else {
        // Small alphabets divide instead, with floors of 2, 3 and 4: 16 levels without loss give
        // exactly those. The test for zero avoids a division by it.
        const int d = alphabet ? int(256 / alphabet) : 1;
        for (int i = 0; i < 3; ++i)
            t[i] = std::max(basic[i] / d, i + 2) + (3 + 2 * i) * n;
    }
}

// Derives the plane unit from the largest sampling factors and checks that they fit. The factors
// must already be known to be non-zero, because they are used as divisors; both callers check for
// 1 to 15 first.
int jMakeInverseSampling(JlsHandle* h, JlsInfo* info)
{
    uint32_t maxX = 1, maxY = 1;
    for (uint32_t c = 0; c < info->components; ++c) {
        maxX = std::max(maxX, info->sampX[c]);
        maxY = std::max(maxY, info->sampY[c]);
    }
    h->planeUnitX = info->width / maxX;
    h->planeUnitY = info->height / maxY;
    // Zero here means the image is smaller than the largest factor, or has no width or height at
    // all.
    if (h->planeUnitX == 0 || h->planeUnitY == 0) {
        jprintf(h, "error : sampling larger than image!\n");
        return 0;
    }
    for (uint32_t c = 0; c < info->components; ++c) {
        // Each factor must divide the largest one: 1 and 2 go together, 2 and 3 do not.
        if (maxX % info->sampX[c] != 0 || maxY % info->sampY[c] != 0) {
            jprintf(h, "error : sampling is not an exact subsampling; unsupported!\n");
            return 0;
        }
    }
    return 1;
}

// Each field is range-checked before it is used, so the component count is at most 8 before the
// loop indexes the arrays with it. The geometry and size checks run only once the whole segment is
// known to have been present.
int JInfo_ReadFrame(JlsHandle* h, JlsInfo* info)
{
    unsigned length = readUW(h);
    unsigned p = readUB(h);
    if (!jInRange(h, "bpp", p, 2, 16))
        return 0;
    info->alphabet = 1u << p;
    info->height = readUW(h);
    info->width = readUW(h);
    unsigned nf = readUB(h);
    if (!jInRange(h, "components", nf, 1, 8))
        return 0;
    info->components = nf;
    // Eight bytes of fixed fields, counting the length itself, plus three per component: 17 for
    // three components.
    if (length != 8 + 3 * nf) {
        jprintf(h, "ReadFrame : inconsistent marker length: expected %d, got %d\n", int(length), int(8 + 3 * nf));
        return 0;
    }
    for (unsigned c = 0; c < nf; ++c) {
        info->componentId[c] = readUB(h);
        unsigned samp = readUB(h);
        // One byte holds both factors, horizontal in the high four bits.
        info->sampX[c] = samp >> 4;
        info->sampY[c] = samp & 15;
        if (!jInRange(h, "sampX", info->sampX[c], 1, 15) || !jInRange(h, "sampY", info->sampY[c], 1, 15))
            return 0;
        if (!jInRange(h, "tq", readUB(h), 0, 0))
            return 0;
    }
    if (h->ioPastEnd)
        return endOfData(h, "ReadFrame");
    if (!jMakeInverseSampling(h, info))
        return 0;
    // Computed in 64 bits, since two 16-bit dimensions times eight components of two bytes exceed
    // 32 bits. A limit of 0 switches the check off.
    const uint64_t bytes = uint64_t(info->width) * info->height * nf * (info->alphabet > 256 ? 2 : 1);
    if (h->maxImageBytes && bytes > h->maxImageBytes) {
        jprintf(h, "error : image of %llu bytes exceeds the limit of %llu\n", (unsigned long long)bytes,
                (unsigned long long)h->maxImageBytes);
        return 0;
    }
    return JPEGLS_CheckOk(h);
}

// Handles one LSE segment: coding parameters (1) or a mapping table (2). The other identifiers are
// refused, and that fails the whole header read.
int JInfo_ReadExtensions(JlsHandle* h, JlsScan* scan)
{
    unsigned length = readUW(h);
    unsigned id = readUB(h);
    if (h->ioPastEnd)
        return endOfData(h, "ReadExt");
    if (id == 1) {
        // Two bytes of length, one of identifier and five 16-bit values.
        if (length != 13) {
            jprintf(h, "ReadExt : preset parameters of length %u\n", length);
            return 0;
        }
        // The stream holds the largest sample value, the scan the number of levels, hence the 1
        // added here and taken off again when writing.
        scan->presetAlphabet = readUW(h) + 1;
        for (int i = 0; i < 3; ++i)
            scan->thresholds[i] = int32_t(readUW(h));
        scan->reset = readUW(h);
    } else if (id == 2) {
        readUB(h);  // table identifier
        unsigned width = readUB(h);
        if (!jInRange(h, "tableEntryWidth", width, 0, 3))
            return 0;
        // Width 0 would divide by zero below, and a length under 5 would wrap around in the
        // unsigned subtraction.
        if (width == 0 || length < 5) {
            jprintf(h, "ReadExt : map table of entry width %u and length %u\n", width, length);
            return 0;
        }
        // Bytes that do not fill a whole entry are skipped after the table: length 13 with width 3
        // gives two entries and two bytes left over.
        unsigned size = (length - 5) / width;
        if (size > 256) {
            jprintf(h, "error : map table size = %d (size > 256 , not allowed here)\n", int(size));
            return 0;
        }
        scan->hasTable = 1;
        scan->tableEntryWidth = width;
        scan->tableSize = size;
        for (unsigned i = 0; i < size; ++i)
            scan->table[i] = readNbytes(h, int(width));
        // Flagged as end of input so that the common check below reports it.
        if (!skipBytes(h, (length - 5) - size * width))
            h->ioPastEnd = 1;
    } else if (id == 3 || id == 4) {
        jprintf(h, "ReadExt : got unsupported LSE option");
        return 0;
    } else {
        jprintf(h, "ReadExt : got unknown LSE option");
        return 0;
    }
    if (h->ioPastEnd)
        return endOfData(h, "ReadExt");
    return 1;
}

// Returns -1 if the length cannot cover itself, otherwise 1, or 0 when data ran out. The caller
// tests only for the negative value and finds short input through `ioPastEnd`. Segments with
// another tag are skipped over.
int JInfo_ReadColorXForm(JlsHandle* h, JlsScan* scan)
{
    unsigned length = readUW(h);
    if (length < 2)
        return -1;
    unsigned rest = length - 2;
    // A usable segment needs the four tag bytes and at least one more for the transform number.
    if (rest > 4) {
        uint32_t tag = readUI(h);
        rest -= 4;
        if (tag == kTagColorXForm) {
            scan->colorXForm = readUB(h);
            --rest;
            if (scan->colorXForm == 5) {
                // The whole rest is consumed before the matrix is parsed, so the input stands at
                // the next segment however many bits the matrix used.
                std::vector<unsigned char> body(rest);
                for (unsigned i = 0; i < rest; ++i)
                    body[i] = (unsigned char)readUB(h);
                rest = 0;
                JColor_ReadMatrix(h, scan, body.data(), body.size());
            }
        }
    }
    return skipBytes(h, rest) && !h->ioPastEnd;
}

// Returns the colour space code, 0 if the segment carries something else, or -1 for a length below
// 2.
int JInfo_ReadColorSpace(JlsHandle* h)
{
    unsigned length = readUW(h);
    if (length < 2)
        return -1;
    if (length == 7 && readUI(h) == kTagColorSpace)
        return int(readUB(h));
    // With length 7 the comparison above has already consumed four of the five payload bytes, so
    // one remains; with another length nothing has been read yet.
    skipBytes(h, length == 7 ? 1 : length - 2);
    return 0;
}

// Walks the segments up to SOS and then reads the scan header itself. Parameters from LSE, APP7
// and APP8 segments are stored in the scan as they are met, so a later segment of the same kind
// overwrites an earlier one.
int JInfo_ReadScan(JlsHandle* h, JlsScan* scan)
{
    JlsInfo* info = &h->info;
    // Zero means no thresholds received; a parameter segment may replace it, and the test near the
    // end fills in defaults if it is still there.
    scan->thresholds[0] = scan->thresholds[1] = scan->thresholds[2] = 0;
    scan->presetAlphabet = info->alphabet;
    for (;;) {
        unsigned m = readJMark(h);
        if (m == 0) {
            jprintf(h, "ReadScan : didn't find SOS !\n");
            return 0;
        }
        if (m == JM_SOS)
            break;
        // A segment whose length cannot even cover itself ends the header read.
        if (m == JM_APP7) {
            const int code = JInfo_ReadColorSpace(h);
            if (code < 0)
                return badSegmentLength(h, "APP7");
            scan->colorSpace = uint32_t(code);
        } else if (m == JM_APP8) {
            if (JInfo_ReadColorXForm(h, scan) < 0)
                return badSegmentLength(h, "APP8");
        } else if (m == JM_LSE) {
            if (!JInfo_ReadExtensions(h, scan))
                return 0;
        } else if (m == JM_DRI) {
            unsigned length = readUW(h);
            // The interval takes the bytes after the length field, so 0 to 4 of them are accepted.
            if (length < 2 || length > 6) {
                jprintf(h, "ReadScan : restart interval segment of length %u\n", length);
                return 0;
            }
            info->restart = 1;
            info->restartInterval = readNbytes(h, int(length - 2));
        } else if (!skipJMark(h)) {
            return 0;
        }
        // Checked after each segment, since the readers do not all report a short read themselves.
        if (h->ioPastEnd)
            return endOfData(h, "ReadScan");
    }
    unsigned length = readUW(h);
    unsigned ns = readUB(h);
    if (!jInRange(h, "components", ns, 1, 4))
        return 0;
    if (length != 6 + 2 * ns) {
        jprintf(h, "ReadScan : inconsistent marker length: expected %d, got %d\n", int(length), int(6 + 2 * ns));
        return 0;
    }
    scan->components = ns;
    for (unsigned c = 0; c < ns; ++c) {
        scan->componentSelector[c] = readUB(h);
        readUB(h);  // mapping-table selector
    }
    scan->loss = readUB(h);
    unsigned ilv = readUB(h);
    if (!jInRange(h, "interleave", ilv, 0, 2))
        return 0;
    // With a single component the modes 0 and 1 need no distinction, so this case is stored as 1,
    // the value JInfo_GetDefaultInfo also uses. A one-component scan of a larger image keeps 0.
    if (ns == 1 && ilv == 0 && info->components == 1)
        ilv = 1;
    scan->interleave = ilv;
    unsigned shift = readUB(h);
    if (!jInRange(h, "shift", shift, 0, 15))
        return 0;
    scan->shift = shift;
    if (h->ioPastEnd)
        return endOfData(h, "ReadScan");
    if (ilv == 0 && ns > 1) {
        jprintf(h, "ReadScan : plane-interleaved scan of %u components\n", ns);
        return 0;
    }
    // Has to wait until the loss is read, because the defaults depend on it as well as on the
    // preset alphabet.
    if (scan->thresholds[2] == 0)
        JInfo_SetDefaultThresholds(scan->presetAlphabet, scan->loss, scan->thresholds);
    return JPEGLS_CheckOk(h);
}

// Resets `info`, then reads up to and including the first scan header. The number of scans follows
// from it, on the assumption that the remaining scans have the same component count.
int JInfo_Read(JlsHandle* h, JlsInfo* info)
{
    JInfo_GetDefaultInfo(info);
    if (!seekJMark(h, JM_SOI)) {
        jprintf(h, "Info_Read : couldn't find jmark SOI!\n");
        return 0;
    }
    if (!seekJMark(h, JM_SOF55)) {
        jprintf(h, "Info_Read : couldn't find jmark SOF_LS!\n");
        return 0;
    }
    if (!JInfo_ReadFrame(h, info)) {
        jprintf(h, "Info_Read : couldn't read frame!\n");
        return 0;
    }
    if (!JPEGLS_CheckOk(h) || !JInfo_ReadScan(h, &info->scans[0]))
        return 0;
    const uint32_t ns = info->scans[0].components;
    // Scans must split the components evenly into at most four: three components in scans of one
    // give three scans, while eight in scans of one are refused.
    if (ns > info->components || info->components % ns != 0 || info->components / ns > 4) {
        jprintf(h, "Info_Read : %u components cannot be coded in scans of %u\n", info->components, ns);
        return 0;
    }
    info->numScans = info->components / ns;
    return 1;
}

// A scan filled by JInfo_ReadScan holds actual thresholds instead of -1, so writing it again does
// emit the parameter segment.
int JInfo_NeedLSEParams(JlsHandle* h, JlsScan* scan)
{
    return scan->presetAlphabet != h->info.alphabet || scan->reset != 64 || scan->thresholds[0] != -1 ||
           scan->thresholds[1] != -1 || scan->thresholds[2] != -1;
}

int JInfo_WriteFrame(JlsHandle* h, JlsInfo* info)
{
    int p = log2ceil(info->alphabet);
    if (!jInRange(h, "bpp", p, 2, 16))
        return 0;
    // Rounding up and comparing finds alphabets that are not a power of two: 200 gives p = 8, and
    // 256 differs from 200.
    if (info->alphabet != (1u << p)) {
        jprintf(h, "error : this implementation only supports pow2 alphabets\n");
        return 0;
    }
    if (!jInRange(h, "width", info->width, 0, 65535) || !jInRange(h, "height", info->height, 0, 65535) ||
        !jInRange(h, "components", info->components, 1, 8))
        return 0;
    for (uint32_t c = 0; c < info->components; ++c)
        if (!jInRange(h, "sampX", info->sampX[c], 1, 15) || !jInRange(h, "sampY", info->sampY[c], 1, 15))
            return 0;
    writeJMark(h, JM_SOF55);
    writeUW(h, 8 + 3 * info->components);
    writeUB(h, unsigned(p));
    writeUW(h, info->height);
    writeUW(h, info->width);
    writeUB(h, info->components);
    for (uint32_t c = 0; c < info->components; ++c) {
        writeUB(h, info->componentId[c]);
        writeUB(h, info->sampX[c] * 16 + info->sampY[c]);
        writeUB(h, 0);
    }
    // Also sets the plane units in the handle, as reading a frame does.
    return jMakeInverseSampling(h, info) && h->error == 0;
}

// The length of 13 is the one the reader insists on. Storing the alphabet less one lets 65536
// levels fit in 16 bits.
int JInfo_LSE_WriteParams(JlsHandle* h, JlsScan* scan)
{
    writeJMark(h, JM_LSE);
    writeUW(h, 13);
    writeUB(h, 1);
    writeUW(h, scan->presetAlphabet - 1);
    // Thresholds left at -1 are written as the defaults the encoder will use,
    // so that the decoder codes with the same values.
    int32_t defaults[3];
    JInfo_SetDefaultThresholds(scan->presetAlphabet, scan->loss, defaults);
    for (int i = 0; i < 3; ++i)
        writeUW(h, uint32_t(scan->thresholds[i] == -1 ? defaults[i] : scan->thresholds[i]) & 0xFFFF);
    writeUW(h, scan->reset & 0xFFFF);
    return h->error == 0;
}

int JInfo_LSE_WriteMapTable(JlsHandle* h, JlsScan* scan)
{
    if (!jInRange(h, "tableEntryWidth", scan->tableEntryWidth, 0, 3) ||
        !jInRange(h, "tableSize", scan->tableSize, 0, 256))
        return 0;
    // Entries of no bytes would make a segment no reader can take apart.
    if (scan->tableEntryWidth == 0) {
        jprintf(h, "error : map table entries of width 0\n");
        return 0;
    }
    writeJMark(h, JM_LSE);
    // At most 5 + 3 * 256 = 773, so the 16-bit length cannot overflow.
    writeUW(h, 5 + scan->tableEntryWidth * scan->tableSize);
    writeUB(h, 2);
    writeUB(h, 1);
    writeUB(h, scan->tableEntryWidth);
    for (uint32_t i = 0; i < scan->tableSize; ++i)
        writeNbytes(h, scan->table[i], int(scan->tableEntryWidth));
    return h->error == 0;
}

int JInfo_WriteColorXForm(JlsHandle* h, JlsScan* scan)
{
    // Built before anything is written because the segment length has to precede the matrix bytes.
    // The other seven bytes are the length, the tag and the transform number.
    std::vector<unsigned char> matrix;
    if (scan->colorXForm == 5)
        JColor_WriteMatrix(h, scan, &matrix);
    if (matrix.size() > 65535 - 7) {
        jprintf(h, "error : colour transform matrix too large\n");
        return 0;
    }
    writeJMark(h, JM_APP8);
    writeUW(h, unsigned(7 + matrix.size()));
    writeUI(h, kTagColorXForm);
    writeUB(h, scan->colorXForm);
    for (unsigned char b : matrix)
        writeUB(h, b);
    return h->error == 0;
}

int JInfo_WriteColorSpace(JlsHandle* h, int code)
{
    writeJMark(h, JM_APP7);
    writeUW(h, 7);
    writeUI(h, kTagColorSpace);
    writeUB(h, unsigned(code));
    return h->error == 0;
}

// Writes the scan header, preceded by its parameter, table and colour segments if `full` is set.
// Those must come before SOS, where the reader stops looking for segments.
int JInfo_WriteScan(JlsHandle* h, JlsScan* scan, int full)
{
    if (full) {
        if (JInfo_NeedLSEParams(h, scan) && !JInfo_LSE_WriteParams(h, scan))
            return 0;
        if (scan->hasTable && !JInfo_LSE_WriteMapTable(h, scan))
            return 0;
        if (scan->colorXForm != 0 && !JInfo_WriteColorXForm(h, scan))
            return 0;
        if (scan->colorSpace != 0 && !JInfo_WriteColorSpace(h, int(scan->colorSpace)))
            return 0;
    }
    if (!jInRange(h, "components", scan->components, 1, 4) || !jInRange(h, "interleave", scan->interleave, 0, 2) ||
        !jInRange(h, "shift", scan->shift, 0, 15) || !jInRange(h, "loss", scan->loss, 0, 255))
        return 0;
    if (!writeJMark(h, JM_SOS)) {
        jprintf(h, "couldn't write SOS at start of scan!");
        return 0;
    }
    writeUW(h, 6 + 2 * scan->components);
    writeUB(h, scan->components);
    for (uint32_t c = 0; c < scan->components; ++c) {
        writeUB(h, scan->componentSelector[c]);
        writeUB(h, 0);
    }
    writeUB(h, scan->loss);
    writeUB(h, scan->interleave);
    writeUB(h, scan->shift);
    return h->error == 0;
}

// Writes everything up to and including the first scan header. The restart interval goes between
// frame and scan, where the reader's segment loop picks it up, and is written as 16 bits.
int JInfo_Write(JlsHandle* h, JlsInfo* info)
{
    if (!writeJMark(h, JM_SOI) || !JInfo_WriteFrame(h, info))
        return 0;
    if (info->restart) {
        writeJMark(h, JM_DRI);
        writeUW(h, 4);
        writeUW(h, info->restartInterval & 0xFFFF);
    }
    return JInfo_WriteScan(h, &info->scans[0], 1);
}

// Fills the handle with the constants for coding one scan, and must run before the colour line
// functions, which use `halfAlphabet` and `curScan`. Only the pointer to the scan is kept, so the
// scan has to outlive its use through the handle.
int JInfo_PrepForScan(JlsHandle* h, JlsInfo* info, JlsScan* scan)
{
    const uint32_t a = info->alphabet;
    if (a < 4 || a > 65536 || (a & (a - 1)) != 0) {
        jprintf(h, "error : this implementation only supports pow2 alphabets! got %d\n", int(a));
        return 0;
    }
    h->curScan = scan;
    h->sixteenBit = a > 256;
    h->bytesPerSample = h->sixteenBit ? 2 : 1;
    h->halfAlphabet = int((a + 1) / 2);
    h->maxVal = int(a - 1);
    h->bpp = std::max(2, log2ceil(a));
    const int n = int(scan->loss);
    h->nearLoss = n;
    // Number of distinct quantized errors when each step covers 2n + 1 values. With 256 levels, a
    // loss of 0 gives 256 and a loss of 2 gives 264 / 5 = 52, which needs 6 bits; `beta` is then
    // 260.
    h->quantBeta = (int(a) + 4 * n) / (2 * n + 1);
    h->beta = (2 * n + 1) * h->quantBeta;
    h->ceilHalfQBeta = (h->quantBeta + 1) / 2;
    h->qbpp = log2ceil(uint32_t(h->quantBeta));
    // Both branches are 2 * (bpp + max(8, bpp)) - qbpp - 1: for 8 bits without loss, 32 - 8 - 1 =
    // 23.
    h->golombLimit = h->bpp < 8 ? 2 * h->bpp - h->qbpp + 15 : 4 * h->bpp - h->qbpp - 1;
    h->riLimit = h->golombLimit;
    return 1;
}
