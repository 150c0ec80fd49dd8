#pragma once

#include <cstdint>
#include <vector>

// Regions: sets of pixels kept as non-overlapping rectangles in 16-bit
// coordinates, in y-x bands (the banded-rectangle form of the X sample server).
// All operations are free functions in namespace Utilities.
//
// Threads: any thread may call any operation. The storage and record caches
// are guarded by one module lock, and uniteCoords keeps its scratch box on the
// caller's stack, so operations on different regions may run at once on
// different threads (the Ice dispatch threads of several sessions). One region
// object must not be used by two threads at once; that is the caller's lock.
//
// Ownership: a region owns its storage block unless the block's size is 0
// (emptyData, brokenData: shared, never freed). Records from create and
// rectsToRegion belong to the caller until destroy.

namespace Utilities {

// A box covers x1 <= x < x2, y1 <= y < y2.
struct _Box
{
    int16_t x1;
    int16_t y1;
    int16_t x2;
    int16_t y2;
};

// Input of rectsToRegion.
struct _Rectangle
{
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
};

// Storage: this header directly followed by `size` boxes.
struct _RegionData
{
    int64_t size;     // capacity in boxes; 0 = shared, never released
    int64_t numRects; // boxes in use
};

// data null: exactly the box `extents`. data with numRects 0: empty.
// numRects >= 2: banded boxes. data == &brokenData: an allocation failed.
struct _Region
{
    _Box extents;
    _RegionData* data;
};

// An entry of a copy-region list; only `region` is read here.
struct _CopyRegion
{
    unsigned long tag;
    _Region* region;
};

// How uniteCoords reads its four values.
enum containerType : int { BoxCoords = 0, RectCoords = 1 };
// printRegion: 1 also lists the boxes.
enum displayRegion : int { SummaryOnly = 0, ListBoxes = 1 };

extern const _Box emptyBox;
extern _RegionData emptyData;
extern _RegionData brokenData;
extern _Region brokenRegion;

// The module's caches, process-wide; only the operations below touch them,
// under the module's lock. Storage blocks are cached in three size classes
// (up to 8 boxes, up to 32, more); a cached block links to the next through
// its first box slot. Released region records are linked through their data.
struct RegionSizeClass
{
    int64_t size;      // capacity of the class's blocks
    int64_t threshold; // cached blocks kept before trimming starts
    int64_t restart;   // requests between trims
    int64_t count;     // cached blocks
    int64_t countdown; // requests to the next trim; -1 when none is due
    _RegionData* head; // first cached block
};
extern RegionSizeClass Regions[3];
extern _Region* regionHeap;
extern int32_t regionDepth;
extern int32_t regionCountDown;

// The boxes of a region (its extents when it has no storage) and their count.
_Box* regionRects(_Region* region);
int64_t regionNumRects(const _Region* region);

// Lifecycle
void init(_Region* region, const _Box* box, int n);
void uninit(_Region* region);
_Region* create(const _Box* box, int n);
void destroy(_Region* region);
void reset(_Region* region, const _Box* box);
void empty(_Region* region);
bool copy(_Region* dst, const _Region* src);
bool dataCopy(_Region* dst, const _Region* src);

// Queries
bool notEmpty(const _Region* region);
bool broken(const _Region* region);
_Box* extentsBox(_Region* region);
int32_t area(const _Region* region);
int findMaxBand(const _Region* region);
bool valid(const _Region* region);
bool equal(const _Region* a, const _Region* b);
bool pointIn(const _Region* region, int x, int y, _Box* box);
enum RectInResult : int { rgnOUT = 0, rgnIN = 1, rgnPART = 2 };
int rectIn(const _Region* region, const _Box* box);
bool isCopyRegionListEmpty(const std::vector<_CopyRegion>& list);
int printRegion(const _Region* region, int displayRegion);

// Set operations; the destination may be one of the sources. False when the
// destination became broken.
bool unite(_Region* dst, const _Region* a, const _Region* b);
bool intersect(_Region* dst, const _Region* a, const _Region* b);
bool subtract(_Region* dst, const _Region* m, const _Region* s);
bool inverse(_Region* dst, const _Region* region, const _Box* box);
// dst = src united with one box: (a, b, c, d) are x1, y1, x2, y2 for BoxCoords,
// x, y, width, height for RectCoords (any other type reads as BoxCoords). An
// empty box leaves dst a copy of src.
bool uniteCoords(_Region* dst, const _Region* src, int a, int b, int c, int d, int containerType);
void translate(_Region* region, int dx, int dy);
bool append(_Region* dst, const _Region* src);
bool validate(_Region* region, bool* overlap);
_Region* rectsToRegion(int n, const _Rectangle* rects, int ctype);
// dst (its own storage released first) gets src's boxes with vertically
// adjacent boxes of equal x-span merged; the result is for drawing, not banded.
bool optimize(_Region* dst, const _Region* src);

} // namespace Utilities
