// The JPEG-LS library's API and its decode and encode drivers.
#include "jpegls.h"

#include "jcolor.h"
#include "jinfo.h"
#include "jio.h"
#include "jmark.h"
#include "lossless.h"
#include "lossy.h"
#include "runlen.h"
#include "jutil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Calls that break the calling rules are programming errors: stop at once.
#define JLS_REQUIRE(cond)                                                                        \
    do {                                                                                         \
        if (!(cond)) {                                                                           \
            std::fprintf(stderr, "JPEG-LS library: %s (%s:%d)\n", #cond, __FILE__, __LINE__);   \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

namespace {

const char* const kOutOfBounds = "error! parameter out of bounds!";

// The pointers are cleared after the free, so this may run again, for instance from JPEGLS_Destroy
// after a failed JPEGLS_StartScan.
void releasePlaneBufs(JlsHandle* h)
{
    for (unsigned char*& p : h->planeBuf) {
        std::free(p);
        p = nullptr;
    }
    std::free(h->imageBuf);
    h->imageBuf = nullptr;
}

// Bytes of the three line buffers: (3 x width + 24) x components 16-bit slots.
size_t lineBufferBytes(const JlsHandle* h)
{
    return (3 * size_t(h->info.width) + 24) * h->info.components * 2;
}

// Three line buffers, each (width + 8) x components slots apart. The current
// line starts two pixels into its slot when decoding and four when encoding;
// the margins in front hold the edge samples of the coders.
int makeLineBuffers(JlsHandle* h)
{
    // Buffers of an earlier image on the same handle go first, since the new image may differ in
    // width or components.
    std::free(h->lineStorage);
    h->lineStorage = nullptr;
    unsigned char* base = static_cast<unsigned char*>(jalloc(h, lineBufferBytes(h)));
    if (!base)
        return 0;
    // For a width of 100 and 3 components a line takes (100 + 8) x 3 x 2 = 648 bytes; the samples
    // start 12 bytes in when decoding and 24 when encoding. Three such lines add up to what
    // lineBufferBytes asks for. `reading` has to be set by now.
    const size_t stride = size_t(h->info.width + 8) * h->info.components * 2;
    const size_t front = size_t(h->reading ? 2 : 4) * h->info.components * 2;
    h->lineStorage = base;
    h->curLine = base + front;
    h->prevLine = base + stride + front;
    h->xformLine = base + 2 * stride + front;
    return 1;
}

// Run at the start of each scan, so that its first line is predicted from a zero line and not from
// what an earlier scan left behind.
void zeroLineBuffers(JlsHandle* h)
{
    if (h->lineStorage)
        std::memset(h->lineStorage, 0, lineBufferBytes(h));
}

int readRestartMarker(JlsHandle* h, uint32_t n)
{
    JIO_BitIOStop(h);
    // readJMark passes over whatever lies before the next marker. At the end of the data it
    // answers 0, which fails the range test below.
    const unsigned m = readJMark(h);
    if (m < JM_RST0 || m > JM_RST7) {
        jprintf(h, "error : expected restart marker, got 0x%02X\n", m);
        return 0;
    }
    const int expected = int((n / h->info.restartInterval) % 8);
    if (int(m - JM_RST0) != expected) {
        jprintf(h, "error : got restart marker # %d, expected %d\n", int(m - JM_RST0), expected);
        return 0;
    }
    JIO_BitIOStart(h);
    return 1;
}

void writeRestartMarker(JlsHandle* h, uint32_t n)
{
    // The partly filled last byte has to be padded and written before the marker, and the bit
    // state has to start afresh after it.
    JIO_BitIOStop(h);
    writeJMark(h, JM_RST0 + (n / h->info.restartInterval) % 8);
    JIO_BitIOStart(h);
}

bool restartAfter(const JlsHandle* h, uint32_t n)
{
    return h->info.restart && h->info.restartInterval && n % h->info.restartInterval == 0;
}

// Decodes one line of the open scan into curLine (line or pixel interleave).
template <typename T>
int decodeScanLine(JlsHandle* h)
{
    const JlsScan* scan = h->curScan;
    T* cur = static_cast<T*>(h->curLine);
    T* prev = static_cast<T*>(h->prevLine);
    const int width = int(h->info.width);
    const int ns = int(scan->components);
    const bool lossy = scan->loss != 0;
    int ok = 1;
    if (scan->interleave == 2) {
        if constexpr (sizeof(T) == 1)
            ok = lossy ? Lossy_DecodePels8b_PixelInterleaved(h, cur, prev, width, ns)
                       : Lossless_DecodePels8b_PixelInterleaved(h, cur, prev, width, ns);
        else
            ok = lossy ? Lossy_DecodePels16b_PixelInterleaved(h, cur, prev, width, ns)
                       : Lossless_DecodePels16b_PixelInterleaved(h, cur, prev, width, ns);
    } else {
        // The samples of a pixel lie side by side in the line, so component c starts at cur + c
        // and its neighbours are ns samples apart. The first component that fails ends the line.
        for (int c = 0; c < ns && ok; ++c) {
            if constexpr (sizeof(T) == 1)
                ok = lossy ? Lossy_DecodePels8b(h, cur + c, prev + c, width, c, ns)
                           : Lossless_DecodePels8b(h, cur + c, prev + c, width, c, ns);
            else
                ok = lossy ? Lossy_DecodePels16b(h, cur + c, prev + c, width, c, ns)
                           : Lossless_DecodePels16b(h, cur + c, prev + c, width, c, ns);
        }
    }
    if (!ok)
        jprintf(h, lossy ? "jlsDecodeLine : Lossy decode failed!" : "jlsDecodeLine : lossless decode failed!");
    return ok;
}

// Row 0 of a plane is a blank row that serves as the line above the first one, so image row r is
// stored at r + 1. The 4 skipped bytes are the left margin, half of the 8 spare bytes
// JPEGLS_MakePlaneBufs adds to a row.
unsigned char* planeRow(JlsHandle* h, int c, uint32_t row)
{
    return h->planeBuf[c] + row * h->planeRowLen[c] + 4;
}

// Assembles image line y from the component planes (replicating subsampled
// components) into line y of imageBuf; with a colour transform the line is
// assembled in curLine and the transform undone into imageBuf. 0 when the
// transform fails.
int assemblePlaneLine(JlsHandle* h, uint32_t y)
{
    const JlsInfo& info = h->info;
    const int nc = int(info.components);
    const JlsScan* first = &info.scans[0];
    unsigned char* out = h->imageBuf + size_t(y) * info.width * info.components;
    unsigned char* line = first->colorXForm ? static_cast<unsigned char*>(h->curLine) : out;
    for (int c = 0; c < nc; ++c) {
        const uint32_t pels = info.sampX[c] * h->planeUnitX;
        const uint32_t rows = info.sampY[c] * h->planeUnitY;
        // The step tells how many image pixels share one sample: a width of 100 over a plane of 50
        // samples gives 2, so pixels 0 and 1 both read sample 0. The std::min calls below hold the
        // index at the last sample or row.
        const uint32_t xStep = std::max<uint32_t>(1, info.width / pels);
        const uint32_t yStep = std::max<uint32_t>(1, info.height / rows);
        const unsigned char* row = planeRow(h, c, std::min(y / yStep, rows - 1) + 1);
        if (xStep == 1 && pels >= info.width) {
            for (uint32_t x = 0; x < info.width; ++x)
                line[x * nc + c] = row[x];
        } else {
            for (uint32_t x = 0; x < info.width; ++x)
                line[x * nc + c] = row[std::min(x / xStep, pels - 1)];
        }
    }
    if (!first->colorXForm)
        return 1;
    return JColor_UnTransformLine8b(h, line, out, int(first->colorXForm));
}

template <typename T>
int decodeLine(JlsHandle* h, const T** line)
{
    JLS_REQUIRE(h && line && h->reading);
    // The caller's sample type has to fit the stream: 8-bit calls for alphabets up to 256, 16-bit
    // calls above.
    JLS_REQUIRE((sizeof(T) == 2) == (h->info.alphabet > 256));
    if (h->needPlaneBufs) {
        // JPEGLS_StartDecode has decoded the whole image into imageBuf. A call
        // past its last line (or without one) would read beyond it.
        if (!h->imageBuf || h->lineCount >= h->info.height) {
            jprintf(h, "error : no line left to deliver\n");
            return 0;
        }
        *line = reinterpret_cast<const T*>(h->imageBuf) + size_t(h->lineCount) * h->info.width * h->info.components;
        ++h->lineCount;
        return JPEGLS_CheckOk(h);
    }
    if (!h->curScan) {
        jprintf(h, "error : no image is being decoded\n");
        return 0;
    }
    if (!decodeScanLine<T>(h))
        return 0;
    const JlsScan* scan = h->curScan;
    const T* out = static_cast<const T*>(h->curLine);
    // The transform is undone into a separate buffer because curLine has to keep the samples as
    // coded: the next line is predicted from them.
    if (scan->colorXForm != 0) {
        int ok;
        if constexpr (sizeof(T) == 1)
            ok = JColor_UnTransformLine8b(h, static_cast<unsigned char*>(h->curLine),
                                          static_cast<unsigned char*>(h->xformLine), int(scan->colorXForm));
        else
            ok = JColor_UnTransformLine16b(h, static_cast<uint16_t*>(h->curLine), static_cast<uint16_t*>(h->xformLine),
                                           int(scan->colorXForm));
        if (!ok)
            return 0;
        out = static_cast<const T*>(h->xformLine);
    }
    *line = out;
    // The line just decoded becomes the reference for the next one. The buffers take turns, so the
    // caller should use the delivered pointer only until its next call.
    std::swap(h->prevLine, h->curLine);
    const uint32_t n = h->lineCount;
    // The test uses the number of the line just decoded, before the count moves on, as encodeLine
    // does when it writes.
    if (restartAfter(h, n) && !readRestartMarker(h, n))
        return 0;
    // The last line also closes the scan, so its result covers the end of the scan as well as the
    // line.
    if (++h->lineCount == h->info.height)
        return JPEGLS_FinishScan(h);
    return 1;
}

int nextLine(JlsHandle* h, const unsigned char** line)
{
    if (h->info.alphabet > 256)
        return decodeLine<uint16_t>(h, reinterpret_cast<const uint16_t**>(line));
    return decodeLine<uint8_t>(h, line);
}

// Runs the whole-image decode, handing each (table-expanded) line to `sink`.
template <typename Sink>
int decodeAll(JlsHandle* h, Sink sink, bool toCallback)
{
    // Works on whole lines from either source, decoded on demand or taken from imageBuf.
    // `toCallback` only chooses whether a refused line is reported; the result is 0 either way.
    const size_t lineBytes = size_t(h->info.width) * h->info.components * (h->info.alphabet > 256 ? 2 : 1);
    const JlsScan* first = &h->info.scans[0];
    unsigned char* scratch = nullptr;
    if (first->hasTable) {
        if (first->tableEntryWidth != 1 && first->tableEntryWidth != 3) {
            jprintf(h, "error : Table entry width different from 1 or 3 are not supported!\n");
            return 0;
        }
        // The extra byte keeps the request above zero, so a null answer can only mean that memory
        // ran out.
        scratch = static_cast<unsigned char*>(std::malloc(first->tableEntryWidth * lineBytes + 1));
        if (!scratch) {
            jprintf(h, "error : memory allocation\n");
            return 0;
        }
    }
    int result = 1;
    for (uint32_t y = 0; y < h->info.height; ++y) {
        const unsigned char* line = nullptr;
        if (!nextLine(h, &line)) {
            jprintf(h, "DecodeFromCB : Encode Line %d failed\n", int(y));
            result = 0;
            break;
        }
        const unsigned char* out = line;
        size_t outBytes = lineBytes;
        if (scratch) {
            const uint32_t w = first->tableEntryWidth;
            for (size_t i = 0; i < lineBytes; ++i) {
                // Each byte of the line is an index into the table. With 3-byte entries 0x112233
                // becomes the bytes 11 22 33, highest first, and the line grows to three times its
                // length.
                const uint32_t e = first->table[line[i]];
                if (w == 1) {
                    scratch[i] = (unsigned char)e;
                } else {
                    scratch[3 * i] = (unsigned char)(e >> 16);
                    scratch[3 * i + 1] = (unsigned char)(e >> 8);
                    scratch[3 * i + 2] = (unsigned char)e;
                }
            }
            out = scratch;
            outBytes = lineBytes * w;
        }
        if (!sink(y, out, outBytes)) {
            if (toCallback)
                jprintf(h, scratch ? "DecodeFromCB : write palletised line %d failed\n"
                                   : "DecodeFromCB : write line %d failed\n",
                        int(y));
            result = 0;
            break;
        }
    }
    std::free(scratch);
    return result;
}

// Decodes one row of a component plane (8-bit plane path).
int decodePlaneRow(JlsHandle* h, unsigned char* cur, unsigned char* prev, int pels, int pos)
{
    const bool lossy = h->info.scans[0].loss != 0;
    // A plane row holds a single component, hence the step of 1; `pos` is the component's place
    // within the scan.
    const int ok = lossy ? Lossy_DecodePels8b(h, cur, prev, pels, pos, 1) : Lossless_DecodePels8b(h, cur, prev, pels, pos, 1);
    if (!ok)
        jprintf(h, lossy ? "jlsDecodeLine : Lossy decode failed!" : "jlsDecodeLine : lossless decode failed!");
    return ok;
}


} // namespace

JlsHandle* JPEGLS_Create()
{
    // The zeroed handle is a valid empty one: its pointers are null and no write callback is set,
    // so JPEGLS_Destroy may follow directly.
    return static_cast<JlsHandle*>(std::calloc(1, sizeof(JlsHandle)));
}

void JPEGLS_SetMessageCallback(JlsHandle* h, JlsMessageCB cb, void* user)
{
    JLS_REQUIRE(h);
    h->messageCB = cb;
    h->messageUser = user;
}

void JPEGLS_SetMaxImageBytes(JlsHandle* h, uint64_t maxBytes)
{
    JLS_REQUIRE(h);
    h->maxImageBytes = maxBytes;
}

// Gives up the current image so that the next start call is accepted: both refuse while curScan is
// set. Line and plane buffers stay allocated until the next image replaces them or the handle is
// destroyed.
void JPEGLS_Abort(JlsHandle* h)
{
    JLS_REQUIRE(h);
    Lossy_DestroyQTables(h);
    h->curScan = nullptr;
    h->error = 0;
    h->needPlaneBufs = 0;
    h->bitAcc = 0;
    h->bitCount = 0;
    h->bitStopped = 0;
    h->bitAfterFF = 0;
}

void JPEGLS_Destroy(JlsHandle* h)
{
    JLS_REQUIRE(h);
    Lossy_DestroyQTables(h);
    // Pending output is still handed over here, so after encoding the write callback and its user
    // data must remain usable until this call returns.
    if (!h->reading && h->writeCB)
        JIO_Flush(h);
    JCI_Destroy(h->contextTables);
    std::free(h->lineStorage);
    releasePlaneBufs(h);
    std::free(h);
}

// Turns the handle's error code into a message. The code is not cleared, so later calls fail as
// well until JPEGLS_Abort resets it.
int JPEGLS_CheckOk(JlsHandle* h)
{
    if (h->error == 0)
        return 1;
    if (h->error == 1)
        jprintf(h, "Out of memory!");
    else if (h->error == 2)
        jprintf(h, "IO error : unexpected read or write EOF");
    else
        jprintf(h, "unknown error");
    return 0;
}

void JPEGLS_GetDefaultInfo(JlsInfo* info)
{
    JLS_REQUIRE(info);
    JInfo_GetDefaultInfo(info);
}

int JPEGLS_GetInfo(JlsHandle* h, JlsInfo* out)
{
    JLS_REQUIRE(h && out);
    // The info counts as valid once a header has been read in full or an encode has been given its
    // settings.
    if (!h->infoValid)
        return 0;
    *out = h->info;
    return 1;
}

int JPEGLS_Predictor(int a, int b, int c)
{
    // Answers the median of a, b and a + b - c. With a = 100 and b = 120, c = 130 gives 100, c =
    // 90 gives 120 and c = 110 gives 110.
    const int mx = std::max(a, b), mn = std::min(a, b);
    if (c >= mx)
        return mn;
    if (c <= mn)
        return mx;
    return a + b - c;
}

const char* JPEGLS_GetInterleaveDescription(uint32_t value)
{
    static const char* const texts[] = {"plane", "line", "pixel"};
    // An index out of range yields a printable text and not null; the two functions below do the
    // same.
    return value < 3 ? texts[value] : kOutOfBounds;
}

const char* JPEGLS_GetColorXFormDescription(uint32_t value)
{
    static const char* const texts[] = {"none", "R -= G, B -= G", "B -= (R+G)/2", "J2K lossless YCbCr",
                                        "YCbCr (lossy)", "matrix"};
    return value < 6 ? texts[value] : kOutOfBounds;
}

const char* JPEGLS_GetColorSpaceDescription(uint32_t value)
{
    static const char* const texts[] = {"unknown", "gray", "palettized", "RGB", "YUV",
                                        "HSV",     "HSB",  "HSL",        "LAB", "CMYK"};
    return value < 10 ? texts[value] : kOutOfBounds;
}

int JPEGLS_NeedPlaneBufs(JlsHandle* h)
{
    // Before any scan is open, as in JPEGLS_StartEncode, the first scan stands for the whole
    // image. Planes are needed as soon as one scan line does not hold a complete image line: plane
    // interleave, a scan with fewer components than the image, or a component sampled other than 1
    // x 1.
    const JlsScan* scan = h->curScan ? h->curScan : &h->info.scans[0];
    if (scan->interleave == 0 || scan->components < h->info.components)
        return 1;
    for (uint32_t c = 0; c < h->info.components; ++c)
        if (h->info.sampX[c] != 1 || h->info.sampY[c] != 1)
            return 1;
    return 0;
}

int JPEGLS_MakePlaneBufs(JlsHandle* h)
{
    const JlsInfo& info = h->info;
    const size_t bps = size_t(h->bytesPerSample ? h->bytesPerSample : 1);
    for (uint32_t c = 0; c < info.components; ++c) {
        // Every row gets 8 spare bytes for the margins on both sides. One extra unit of rows makes
        // room for the blank row on top: sampY 2 with planeUnitY 50 gives 102 rows for 100 rows of
        // samples.
        const size_t rowLen = size_t(info.sampX[c]) * h->planeUnitX + 8;
        const size_t rowCount = size_t(h->planeUnitY + 1) * info.sampY[c];
        h->planeRowLen[c] = rowLen;
        h->planeBuf[c] = static_cast<unsigned char*>(std::calloc(rowLen * rowCount, bps));
        // Planes made so far are left in place; JPEGLS_StartScan releases them when this fails.
        if (!h->planeBuf[c])
            return 0;
    }
    h->imageBuf = static_cast<unsigned char*>(std::calloc(size_t(info.width) * info.height * info.components + 1, bps));
    return h->imageBuf != nullptr;
}

int JPEGLS_CheckNeedPlaneBufs(JlsHandle* h)
{
    // Planes of an earlier image are released even when the new one needs none.
    releasePlaneBufs(h);
    h->needPlaneBufs = JPEGLS_NeedPlaneBufs(h);
    return h->needPlaneBufs ? JPEGLS_MakePlaneBufs(h) : 1;
}

int JPEGLS_StartScan(JlsHandle* h)
{
    JlsScan* scan = &h->info.scans[h->curScanIndex];
    // Comes first because it makes this the current scan and derives the parameters that the steps
    // below rely on.
    if (!JInfo_PrepForScan(h, &h->info, scan))
        return 0;
    if (scan->loss != 0 && !Lossy_CreateQTables(h)) {
        jprintf(h, "CreateQTables failed!\n");
        return 0;
    }
    if (!JCI_Create(h))
        return 0;
    zeroLineBuffers(h);
    // Planes are made for the first scan only. Later scans add their components to the same
    // planes, so making them again would lose what has been gathered.
    if (h->curScanIndex == 0 && !JPEGLS_CheckNeedPlaneBufs(h)) {
        releasePlaneBufs(h);
        h->error = 1;
        jprintf(h, "error : couldn't make plane bufs!\n");
        return 0;
    }
    RunLen_InitContexts(h->runIndex, 8);
    h->lineCount = 0;
    h->scanCorrupt = 0;
    // Has to be last: when reading it fetches scan bytes ahead at once, so the scan header must be
    // fully read by now. When writing, the header bytes must be out before the first bits.
    JIO_BitIOStart(h);
    return 1;
}

// Closes the current scan and opens the next one if there is one. A caller looping over scans
// therefore finds curScan and curScanIndex already advanced after each call, and curScan null
// after the last.
int JPEGLS_FinishScan(JlsHandle* h)
{
    JLS_REQUIRE(h->curScan);
    JIO_BitIOStop(h);
    const JlsScan* done = h->curScan;
    // The tables belong to this scan's loss value; JPEGLS_StartScan builds new ones for the next
    // lossy scan.
    if (done->loss != 0)
        Lossy_DestroyQTables(h);
    h->curScan = nullptr;
    ++h->curScanIndex;
    if (h->curScanIndex >= int(h->info.numScans)) {
        if (h->reading) {
            // Every line has been decoded by now, so a missing end marker costs nothing but a
            // message.
            if (!seekJMark(h, JM_EOI))
                jprintf(h, "non-fatal : didn't find EOI at end of image!");
            return 1;
        }
        if (!writeJMark(h, JM_EOI)) {
            jprintf(h, "error : writeJMark failed!");
            return 0;
        }
        JIO_Flush(h);
        return 1;
    }
    JlsScan* next = &h->info.scans[h->curScanIndex];
    if (h->reading) {
        if (!JInfo_ReadScan(h, next))
            return 0;
        const JlsScan* first = &h->info.scans[0];
        // JPEGLS_DecodeToPlaneBufs works out component numbers and row order from the first scan,
        // so a later scan laid out differently would land in the wrong plane.
        if (next->components != first->components || next->interleave != first->interleave) {
            jprintf(h, "error : scan %d is coded unlike the first scan\n", h->curScanIndex);
            return 0;
        }
    } else if (!JInfo_WriteScan(h, next, 0)) {
        return 0;
    }
    return JPEGLS_StartScan(h);
}

int JPEGLS_StartDecode(JlsHandle* h, JlsReadCB cb, void* user)
{
    JLS_REQUIRE(h && cb);
    // A scan left open by an unfinished image blocks a new start until JPEGLS_Abort is called.
    if (h->curScan) {
        jprintf(h, "error : still (de)coding a previous session!\n");
        return 0;
    }
    h->readCB = cb;
    h->readUser = user;
    // Set before JIO_Init, which fetches the first block only when reading, and before
    // makeLineBuffers, whose margins depend on it.
    h->reading = 1;
    JIO_Init(h);
    if (!JInfo_Read(h, &h->info)) {
        jprintf(h, "StartDecode : Info_Read failed!\n");
        return 0;
    }
    h->infoValid = 1;
    h->bytesPerSample = h->info.alphabet > 256 ? 2 : 1;
    if (!makeLineBuffers(h))
        return 0;
    h->curScanIndex = 0;
    if (!JPEGLS_StartScan(h)) {
        jprintf(h, "StartDecode : StartScan failed!\n");
        return 0;
    }
    // With planes the whole image is decoded here, before the first line is asked for; the line
    // calls then only deliver from imageBuf.
    if (h->needPlaneBufs && !JPEGLS_DecodeToPlaneBufs(h)) {
        jprintf(h, "StartDecode : Decode To PlaneBufs failed!\n");
        return 0;
    }
    return 1;
}

int JPEGLS_DecodeLine8b(JlsHandle* h, const unsigned char** line)
{
    return decodeLine<uint8_t>(h, line);
}

int JPEGLS_DecodeLine16b(JlsHandle* h, const uint16_t** line)
{
    return decodeLine<uint16_t>(h, line);
}

int JPEGLS_Decode(JlsHandle* h, unsigned char* dest, int pitch)
{
    JLS_REQUIRE(h && dest && h->reading);
    return decodeAll(
        h,
        [&](uint32_t y, const unsigned char* line, size_t bytes) {
            // The pitch is signed, so a negative one with `dest` at the last row stores the image
            // bottom up. A table with 3-byte entries triples the bytes per line, and `dest` and
            // pitch have to allow for that.
            std::memcpy(dest + ptrdiff_t(y) * pitch, line, bytes);
            return true;
        },
        false);
}

int JPEGLS_DecodeToCB(JlsHandle* h, JlsLineWriteCB cb, void* user)
{
    JLS_REQUIRE(h && cb && h->reading);
    // A callback that answers 0 stops the decode, and the call fails.
    return decodeAll(
        h, [&](uint32_t, const unsigned char* line, size_t bytes) { return cb(user, line, unsigned(bytes)) != 0; },
        true);
}

// Answers whether the headers can be read, using a handle of its own. The bytes taken from the
// callback are not given back, so a caller that wants to decode afterwards has to rewind its
// source.
int JPEGLS_IsStreamJLS(JlsReadCB cb, void* user)
{
    JLS_REQUIRE(cb);
    JlsHandle* h = JPEGLS_Create();
    if (!h)
        return 0;
    h->readCB = cb;
    h->readUser = user;
    h->reading = 1;
    JIO_Init(h);
    const int ok = JInfo_Read(h, &h->info);
    JPEGLS_Destroy(h);
    return ok;
}

// Decodes every scan into the component planes and then puts the image lines together.
// JPEGLS_StartScan has already opened the first scan; each JPEGLS_FinishScan opens the next.
int JPEGLS_DecodeToPlaneBufs(JlsHandle* h)
{
    JLS_REQUIRE(h && h->reading);
    if (h->info.alphabet > 256) {
        jprintf(h, "error : Plane-Buffered 16 bit not supported!\n");
        return 0;
    }
    const JlsScan* first = &h->info.scans[0];
    if (first->interleave == 2) {
        jprintf(h, "error : Plane-Buffered pixel-interleaved!\n");
        return 0;
    }
    const int ns = int(first->components);
    const bool planeScans = ns == 1;
    for (uint32_t si = 0; si < h->info.numScans; ++si) {
        // Makes sure the previous JPEGLS_FinishScan really opened the scan this round expects.
        if (!h->curScan || h->curScanIndex != int(si))
            return 0;
        uint32_t rowInScan = 0;
        // A group is the smallest step all components share: component c contributes sampY[c] rows
        // to it. With sampY 2, group 3 holds rows 6 and 7 of that component.
        for (uint32_t g = 0; g < h->planeUnitY; ++g) {
            for (int j = 0; j < ns; ++j) {
                // With one component per scan, scan 2 fills component 2; with three in a single
                // scan, j alone picks the component.
                const int c = int(si) * ns + j;
                const int pels = int(h->info.sampX[c] * h->planeUnitX);
                for (uint32_t k = 0; k < h->info.sampY[c]; ++k) {
                    const uint32_t r = g * h->info.sampY[c] + k;
                    // Storage rows are one higher than image rows, so r is the row above and r + 1
                    // the row being decoded; for the first row the reference is the blank one.
                    if (!decodePlaneRow(h, planeRow(h, c, r + 1), planeRow(h, c, r), pels, j))
                        return 0;
                    // Restart intervals count rows in a scan of one component, but whole groups
                    // when the scan carries several, hence the second test after the component
                    // loop.
                    if (planeScans && restartAfter(h, rowInScan) && !readRestartMarker(h, rowInScan))
                        return 0;
                    ++rowInScan;
                }
            }
            if (!planeScans && restartAfter(h, g) && !readRestartMarker(h, g))
                return 0;
        }
        if (!JPEGLS_FinishScan(h)) {
            jprintf(h, "Decode to PlaneBufs : finish scan failed!\n");
            return 0;
        }
    }
    // Lines can be put together only after the last scan, since each needs samples from all
    // components.
    for (uint32_t y = 0; y < h->info.height; ++y)
        if (!assemblePlaneLine(h, y))
            return 0;
    // From here on lineCount counts the lines handed to the caller.
    h->lineCount = 0;
    return 1;
}

// ---- Encoding -------------------------------------------------------------

int JPEGLS_SetDefaultThresholds(JlsHandle* h)
{
    JLS_REQUIRE(h);
    // A first threshold of -1 means none were given. JPEGLS_StartEncode calls this after
    // JInfo_Write, so the header code still sees the -1 of such scans.
    for (JlsScan& s : h->info.scans)
        if (s.thresholds[0] == -1)
            JInfo_SetDefaultThresholds(s.presetAlphabet, s.loss, s.thresholds);
    return 1;
}

int JPEGLS_StartEncode(JlsHandle* h, JlsWriteCB cb, void* user, const JlsInfo* info)
{
    JLS_REQUIRE(h && cb && info);
    if (h->curScan) {
        jprintf(h, "error : still (de)coding a previous session!\n");
        return 0;
    }
    h->writeCB = cb;
    h->writeUser = user;
    h->reading = 0;
    // Works on a copy, so the changes made below to scans, interleave and thresholds never reach
    // the caller's struct.
    h->info = *info;
    h->infoValid = 1;
    h->curScanIndex = 0;
    JlsInfo* in = &h->info;
    // Checked before anything else because the loops below use the count to index the sampling
    // factors.
    if (!jInRange(h, "components", in->components, 1, 8))
        return 0;
    h->curScan = nullptr;
    if (in->components == 1 && in->sampX[0] == 1 && in->sampY[0] == 1)
        in->scans[0].components = 1;
    // Subsampled components, or a first scan that lacks some of them, force plane interleave
    // whatever the caller asked for.
    if (JPEGLS_NeedPlaneBufs(h))
        in->scans[0].interleave = 0;
    uint32_t maxY = 1, minY = 15;
    for (uint32_t c = 0; c < in->components; ++c) {
        maxY = std::max(maxY, in->sampY[c]);
        minY = std::min(minY, in->sampY[c]);
    }
    if (in->scans[0].interleave == 0 && in->components > 1) {
        if (in->components > 4) {
            jprintf(h, "error : plane interleave of %u components needs more than four scans\n", in->components);
            return 0;
        }
        // The zero test has to precede the division. Factors 2, 1, 1 pass; 4 with 1 is refused, as
        // JPEGLS_EncodeFromPlaneBufs works on two image lines at a time.
        if (minY == 0 || maxY / minY > 2) {
            jprintf(h, "error : vertical subsampling above 2 is not supported\n");
            return 0;
        }
        in->scans[0].components = 1;
        in->numScans = in->components;
        // Each component gets a scan of its own, copied from the one before so that all share the
        // same settings. Only the selector differs: scan 1 selects 2, scan 2 selects 3.
        for (uint32_t k = 1; k < in->numScans; ++k) {
            in->scans[k] = in->scans[k - 1];
            in->scans[k].componentSelector[0] = k + 1;
        }
    } else {
        in->numScans = 1;
    }
    JIO_Init(h);
    // Thresholds given only in part are completed with the defaults, so that
    // a preset segment carries exactly what the encoder uses.
    for (JlsScan& s : in->scans) {
        // Scans with no threshold given are left alone here and get their defaults after the
        // header has been written.
        if (s.thresholds[0] == -1 && s.thresholds[1] == -1 && s.thresholds[2] == -1)
            continue;
        int32_t d[3];
        JInfo_SetDefaultThresholds(s.presetAlphabet, s.loss, d);
        for (int i = 0; i < 3; ++i)
            if (s.thresholds[i] == -1)
                s.thresholds[i] = d[i];
    }
    // The header bytes must be in the buffer before JPEGLS_StartScan opens the bit output.
    if (!JInfo_Write(h, in))
        return 0;
    h->bytesPerSample = in->alphabet > 256 ? 2 : 1;
    if (!makeLineBuffers(h))
        return 0;
    JPEGLS_SetDefaultThresholds(h);
    return JPEGLS_StartScan(h);
}

// The pointer changes with every line that is coded directly, because encodeLine swaps the line
// buffers. It has to be asked for again before each line.
unsigned char* JPEGLS_GetEncodeLine(JlsHandle* h)
{
    JLS_REQUIRE(h && !h->reading);
    return static_cast<unsigned char*>(h->curLine);
}

namespace {

template <typename T>
int encodeScanLine(JlsHandle* h, T* cur, T* prev)
{
    const JlsScan* scan = h->curScan;
    const int width = int(h->info.width);
    const int ns = int(scan->components);
    const bool lossy = scan->loss != 0;
    int ok = 1;
    if (scan->interleave == 2) {
        if constexpr (sizeof(T) == 1)
            ok = lossy ? Lossy_EncodePels8b_PixelInterleaved(h, cur, prev, width, ns)
                       : Lossless_EncodePels8b_PixelInterleaved(h, cur, prev, width, ns);
        else
            ok = lossy ? Lossy_EncodePels16b_PixelInterleaved(h, cur, prev, width, ns)
                       : Lossless_EncodePels16b_PixelInterleaved(h, cur, prev, width, ns);
    } else if (scan->interleave == 1) {
        for (int c = 0; c < ns && ok; ++c) {
            if constexpr (sizeof(T) == 1)
                ok = lossy ? Lossy_EncodePels8b(h, cur + c, prev + c, width, c, ns)
                           : Lossless_EncodePels8b(h, cur + c, prev + c, width, c, ns);
            else
                ok = lossy ? Lossy_EncodePels16b(h, cur + c, prev + c, width, c, ns)
                           : Lossless_EncodePels16b(h, cur + c, prev + c, width, c, ns);
        }
    } else {
        // Plane-interleaved scans are coded from the plane buffers and not line by line. 16-bit
        // images, which have no such path, end up here and fail.
        ok = 0;
    }
    if (!ok)
        jprintf(h, lossy ? "jlsEncodeLine : Lossy Encode failed!" : "jlsEncodeLine : lossless Encode failed!");
    return ok;
}

template <typename T>
int encodeLine(JlsHandle* h, T* line)
{
    JLS_REQUIRE(h && line && !h->reading);
    JLS_REQUIRE((sizeof(T) == 2) == (h->info.alphabet > 256));
    if (!h->curScan) {
        jprintf(h, "error : no image is being encoded\n");
        return 0;
    }
    const size_t lineSamples = size_t(h->info.width) * h->info.components;
    // 16-bit images have no plane-buffer step: their plane scans fail below.
    if constexpr (sizeof(T) == 1) {
        // Lines are only collected here. The last one sets off the coding of the whole image, so
        // an encoding failure shows up on that call and not earlier.
        if (h->needPlaneBufs) {
            // A line past the last one would be written beyond the image.
            if (!h->imageBuf || h->lineCount >= h->info.height)
                return 0;
            unsigned char* dst = h->imageBuf + h->lineCount * lineSamples;
            std::memcpy(dst, line, lineSamples);
            for (size_t i = 0; i < lineSamples; ++i)
                dst[i] = (unsigned char)(dst[i] & (h->info.alphabet - 1));
            if (++h->lineCount < h->info.height)
                return JPEGLS_CheckOk(h);
            if (!JPEGLS_EncodeFromPlaneBufs(h)) {
                jprintf(h, "EncodeLine : Encode From PlaneBufs failed!\n");
                return 0;
            }
            return JPEGLS_CheckOk(h);
        }
    }
    T* cur = static_cast<T*>(h->curLine);
    T* prev = static_cast<T*>(h->prevLine);
    // A caller that filled the buffer from JPEGLS_GetEncodeLine passes that same pointer, and no
    // copy is needed.
    if (line != cur)
        std::memcpy(cur, line, lineSamples * sizeof(T));
    if (h->info.alphabet < (1u << (8 * sizeof(T)))) {
        // Samples above MAXVAL would code a stream that decodes differently.
        const T mask = T(h->info.alphabet - 1);
        for (size_t i = 0; i < lineSamples; ++i)
            cur[i] &= mask;
    }
    const JlsScan* scan = h->curScan;
    if (scan->colorXForm != 0) {
        int ok;
        // The transform works in place, so the reference line for the next call holds transformed
        // samples, matching what the decoder predicts from.
        if constexpr (sizeof(T) == 1)
            ok = JColor_TransformLine8b(h, cur, cur, int(scan->colorXForm));
        else
            ok = JColor_TransformLine16b(h, cur, cur, int(scan->colorXForm));
        if (!ok)
            return 0;
    }
    if (!encodeScanLine<T>(h, cur, prev))
        return 0;
    // The caller's buffer is overwritten with the line as it stands after the transform and the
    // coding, which is why this call takes a non-const pointer.
    if (line != cur)
        std::memcpy(line, cur, lineSamples * sizeof(T));
    std::swap(h->prevLine, h->curLine);
    const uint32_t n = h->lineCount;
    // Uses the line number before the count moves on, so markers fall where decodeLine looks for
    // them.
    if (restartAfter(h, n))
        writeRestartMarker(h, n);
    // The last line closes the scan, which also writes the end marker and flushes the output when
    // no scan is left.
    if (++h->lineCount == h->info.height)
        return JPEGLS_FinishScan(h);
    return 1;
}

} // namespace

int JPEGLS_EncodeLine8b(JlsHandle* h, unsigned char* line)
{
    return encodeLine<uint8_t>(h, line);
}

int JPEGLS_EncodeLine16b(JlsHandle* h, uint16_t* line)
{
    return encodeLine<uint16_t>(h, line);
}

int JPEGLS_Encode(JlsHandle* h, const unsigned char* source, int pitch)
{
    JLS_REQUIRE(h && source && !h->reading);
    const size_t lineBytes = size_t(h->info.width) * h->info.components * (h->info.alphabet > 256 ? 2 : 1);
    for (uint32_t y = 0; y < h->info.height; ++y) {
        // Fetched inside the loop because the buffers are swapped after a line. Copying into the
        // library's own line also keeps `source` untouched, as encoding alters the samples.
        unsigned char* line = JPEGLS_GetEncodeLine(h);
        std::memcpy(line, source + ptrdiff_t(y) * pitch, lineBytes);
        const int ok = h->info.alphabet > 256 ? JPEGLS_EncodeLine16b(h, reinterpret_cast<uint16_t*>(line))
                                              : JPEGLS_EncodeLine8b(h, line);
        if (!ok) {
            jprintf(h, "EncodeFromCB : Encode Line %d failed\n", int(y));
            return 0;
        }
    }
    return 1;
}

int JPEGLS_EncodeFromCB(JlsHandle* h, JlsLineReadCB cb, void* user)
{
    JLS_REQUIRE(h && cb && !h->reading);
    const size_t lineBytes = size_t(h->info.width) * h->info.components * (h->info.alphabet > 256 ? 2 : 1);
    for (uint32_t y = 0; y < h->info.height; ++y) {
        unsigned char* line = JPEGLS_GetEncodeLine(h);
        // The callback fills the library's line buffer directly and must supply all lineBytes
        // bytes; an answer of 0 ends the encode.
        if (!cb(user, line, unsigned(lineBytes))) {
            jprintf(h, "EncodeFromCB : read line %d failed\n", int(y));
            return 0;
        }
        const int ok = h->info.alphabet > 256 ? JPEGLS_EncodeLine16b(h, reinterpret_cast<uint16_t*>(line))
                                              : JPEGLS_EncodeLine8b(h, line);
        if (!ok) {
            jprintf(h, "EncodeFromCB : Encode Line %d failed\n", int(y));
            return 0;
        }
    }
    return 1;
}

// Splits the collected image into component planes, reducing subsampled ones on the way, and then
// codes each plane as a scan of its own. encodeLine calls it once the last image line has arrived.
int JPEGLS_EncodeFromPlaneBufs(JlsHandle* h)
{
    JLS_REQUIRE(h && !h->reading);
    if (h->info.alphabet > 256) {
        jprintf(h, "error : Plane-Buffered 16 bit not supported!\n");
        return 0;
    }
    const JlsInfo& info = h->info;
    if (info.scans[0].interleave != 0 && info.components > 1) {
        jprintf(h, "error : Plane-Buffered not plane interleaved!\n");
        return 0;
    }
    const int nc = int(info.components);
    const size_t lineSamples = size_t(info.width) * nc;
    // The two scratch lines (top and bottom of a pair), released on every return.
    std::unique_ptr<unsigned char, void (*)(void*)> scratch(
        static_cast<unsigned char*>(std::malloc(2 * lineSamples + 1)), &std::free);
    if (!scratch) {
        jprintf(h, "error : memory allocation\n");
        return 0;
    }
    unsigned char* top = scratch.get();
    unsigned char* bottom = top + lineSamples;
    uint32_t xStep[8], yStep[8], pels[8], rows[8], yMax = 1;
    for (int c = 0; c < nc; ++c) {
        // Steps are image pixels or lines per plane sample: a width of 100 over 50 samples gives
        // 2. The largest vertical step decides whether the loop below takes lines singly or in
        // pairs.
        pels[c] = info.sampX[c] * h->planeUnitX;
        rows[c] = info.sampY[c] * h->planeUnitY;
        xStep[c] = std::max<uint32_t>(1, info.width / pels[c]);
        yStep[c] = std::max<uint32_t>(1, info.height / rows[c]);
        yMax = std::max(yMax, yStep[c]);
    }
    const int xform = int(info.scans[0].colorXForm);
    // Delivers one image line in the coded colour space. The transform goes into the scratch line,
    // so imageBuf keeps the samples as they were given.
    auto fetch = [&](uint32_t y, unsigned char* out) {
        const unsigned char* src = h->imageBuf + size_t(y) * lineSamples;
        if (!xform) {
            std::memcpy(out, src, lineSamples);
            return true;
        }
        if (!JColor_TransformLine8b(h, src, out, xform)) {
            jprintf(h, "Encode to PlaneBufs : Color Transform failed!\n");
            return false;
        }
        return true;
    };
    auto spread = [&](int c, uint32_t row, const unsigned char* line) {
        if (row >= rows[c])
            return;
        unsigned char* dst = planeRow(h, c, row + 1);
        // Where several pixels fall on one sample the last one stays: with a step of 2, pixel 1
        // overwrites pixel 0. Pixels beyond the plane fall on its last sample.
        for (uint32_t x = 0; x < info.width; ++x)
            dst[std::min(x / xStep[c], pels[c] - 1)] = line[x * nc + c];
    };
    for (uint32_t y = 0; y < info.height; y += yMax) {
        if (!fetch(y, top))
            return 0;
        // An odd last line repeats itself as the bottom of its pair.
        if (yMax == 2 && !fetch(y + 1 < info.height ? y + 1 : y, bottom))
            return 0;
        for (int c = 0; c < nc; ++c) {
            // A component of full height takes both lines of a pair; a row beyond the plane, such
            // as the repeated odd last line, is dropped by `spread`.
            if (yStep[c] == 1) {
                spread(c, y, top);
                if (yMax == 2)
                    spread(c, y + 1, bottom);
            } else if (xStep[c] == 1) {
                // Half height at full width keeps the top line of each pair and does not average.
                spread(c, y / 2, top);
            } else {
                const uint32_t row = y / 2;
                if (row >= rows[c])
                    continue;
                unsigned char* dst = planeRow(h, c, row + 1);
                for (uint32_t x = 0; x < info.width; x += xStep[c]) {
                    // An odd last column stands in for its missing right neighbour.
                    const uint32_t x1 = std::min(x + 1, info.width - 1);
                    // Reduced both ways, a sample is the mean of a 2 x 2 block, rounded down: 10,
                    // 12, 14 and 17 add up to 53 and give 13. The sum is at most 1020, so the
                    // result fits a byte.
                    const int sum = top[x * nc + c] + top[x1 * nc + c] + bottom[x * nc + c] + bottom[x1 * nc + c];
                    dst[std::min(x / xStep[c], pels[c] - 1)] = (unsigned char)(sum >> 2);
                }
            }
        }
    }
    const bool lossy = info.scans[0].loss != 0;
    for (int c = 0; c < nc; ++c) {
        // Scan number and component number are the same here, and JPEGLS_FinishScan must have
        // opened the scan for this component.
        if (!h->curScan || h->curScanIndex != c)
            return 0;
        for (uint32_t r = 0; r < rows[c]; ++r) {
            unsigned char* cur = planeRow(h, c, r + 1);
            unsigned char* prev = planeRow(h, c, r);
            const int ok = lossy ? Lossy_EncodePels8b(h, cur, prev, int(pels[c]), 0, 1)
                                 : Lossless_EncodePels8b(h, cur, prev, int(pels[c]), 0, 1);
            if (!ok) {
                jprintf(h, lossy ? "jlsEncodeLine : Lossy Encode failed!" : "jlsEncodeLine : lossless Encode failed!");
                return 0;
            }
            // Restart intervals count plane rows from the start of each scan, as the decoder does
            // for scans of one component.
            if (restartAfter(h, r))
                writeRestartMarker(h, r);
        }
        // Writes the header of the next component's scan, or after the last component the end
        // marker.
        if (!JPEGLS_FinishScan(h)) {
            jprintf(h, "Encode to PlaneBufs : finish scan failed!\n");
            return 0;
        }
    }
    return 1;
}
