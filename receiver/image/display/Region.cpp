/*
 * Keeps sets of pixels as lists of 16-bit boxes and computes their union, intersection, difference
 * and inverse. In the banded form that the sweep needs, boxes of one band share top and bottom and
 * run left to right, and bands run downwards; a region of one box has null data and lives in its
 * extents alone. The set operations try shortcuts on the extents first and then let regionOp walk
 * both lists, with a callback for the rows they share. append can leave boxes unsorted, and
 * validate puts them in order afterwards. Storage blocks and region records are recycled through
 * free lists that all threads share under regionLock; a region itself has no lock.
 */
#include "Region.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Utilities {

const _Box emptyBox = {0, 0, 0, 0};
// Stands in for storage in empty regions that own none. Its size of 0 marks it as shared, so
// releaseData passes it by; brokenData works the same way and is told apart by its address.
_RegionData emptyData = {0, 0};
_RegionData brokenData = {0, 0};
_Region brokenRegion = {{0, 0, 0, 0}, &brokenData};

// One free list per size class, chosen by classOf: up to 8 boxes, up to 32, and more. The block
// size of the last class is set anew by each large request.
RegionSizeClass Regions[3] = {
    {8, 12, 100, 0, -1, nullptr},
    {32, 12, 100, 0, -1, nullptr},
    {1024, 12, 212, 0, -1, nullptr},
};
// Unused region records, linked through their data field while they lie here.
_Region* regionHeap = nullptr;
int32_t regionDepth = 0;
int32_t regionCountDown = -1;

namespace {

constexpr int kMaxCoord = 32767;
constexpr int kMinCoord = -32768;

// The boxes follow the header directly in the same allocation, so one malloc and one free cover
// both.
_Box* boxesOf(_RegionData* data) { return reinterpret_cast<_Box*>(data + 1); }

// Null data means that the extents are the single box, hence the count of 1.
int64_t numOf(const _Region* r) { return r->data ? r->data->numRects : 1; }
int64_t sizeOf(const _Region* r) { return r->data ? r->data->size : 0; }
const _Box* rectsOf(const _Region* r) { return r->data ? boxesOf(r->data) : &r->extents; }
bool owned(const _Region* r) { return r->data && r->data->size > 0; }
// True for a broken region too, since brokenData has no boxes. Callers for which the difference
// matters ask broken() next.
bool isNil(const _Region* r) { return r->data && r->data->numRects == 0; }

bool extentsOverlap(const _Box& a, const _Box& b)
{
    // Right and bottom edges lie outside a box, so boxes that merely touch do not overlap: 0..10
    // and 10..20 share no pixel.
    return a.x2 > b.x1 && a.x1 < b.x2 && a.y2 > b.y1 && a.y1 < b.y2;
}

bool boxContains(const _Box& outer, const _Box& inner)
{
    return outer.x1 <= inner.x1 && outer.x2 >= inner.x2 && outer.y1 <= inner.y1 &&
           outer.y2 >= inner.y2;
}

_Box makeBox(int x1, int y1, int x2, int y2)
{
    return _Box{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                static_cast<int16_t>(y2)};
}

// ---- Storage cache -------------------------------------------------------

_RegionData* nextOf(_RegionData* block)
{
    _RegionData* next;
    // While a block is cached its boxes are unused, and the link to the next block is kept in
    // their bytes. memcpy avoids reading box memory through a pointer type.
    std::memcpy(&next, boxesOf(block), sizeof next);
    return next;
}

void setNext(_RegionData* block, _RegionData* next)
{
    std::memcpy(boxesOf(block), &next, sizeof next);
}

size_t bytesFor(int64_t boxes)
{
    return sizeof(_RegionData) + static_cast<size_t>(boxes) * sizeof(_Box);
}

// Guards Regions and the record cache: sessions apply their lens rectangles
// on different Ice dispatch threads.
std::mutex regionLock;

// Frees every cached storage block and region record at program exit.
struct CacheRelease
{
    ~CacheRelease()
    {
        for (RegionSizeClass& c : Regions) {
            while (c.head) {
                // Read before the free, because the link lies inside the block being freed.
                _RegionData* next = nextOf(c.head);
                std::free(c.head);
                c.head = next;
            }
            c.count = 0;
        }
        while (regionHeap) {
            _Region* next = reinterpret_cast<_Region*>(regionHeap->data);
            std::free(regionHeap);
            regionHeap = next;
        }
        regionDepth = 0;
    }
} cacheRelease;

int classOf(int64_t boxes) { return boxes <= 8 ? 0 : boxes <= 32 ? 1 : 2; }

// Frees one cached block of each class whose countdown runs out (under the
// module lock).
void trimStorage()
{
    // Runs once per allocData call. A negative countdown is off; one set to n lets n calls pass
    // and frees a block on the next. This gives cached memory back slowly instead of on every
    // release.
    for (int i = 0; i < 3; ++i) {
        RegionSizeClass& c = Regions[i];
        if (c.countdown < 0)
            continue;
        if (c.countdown-- != 0)
            continue;
        if (c.head) {
            _RegionData* block = c.head;
            c.head = nextOf(block);
            --c.count;
            std::free(block);
        }
        // The large class is drained until its list is empty, the two small ones only down to
        // their threshold. Further blocks go at half the first interval.
        bool more = i == 2 ? c.count > 0 : c.count > c.threshold;
        c.countdown = more ? c.restart / 2 : -1;
    }
}

// New storage for at least n boxes, none in use; null when memory runs out.
_RegionData* allocData(int64_t n)
{
    std::lock_guard<std::mutex> guard(regionLock);
    int index = classOf(n);
    RegionSizeClass& c = Regions[index];
    // Rounds up to a multiple of 1024 boxes, so that a growing region does not need new storage
    // for every few boxes: 1500 boxes get 2048.
    if (index == 2)
        c.size = (n + 1023) / 1024 * 1024;
    _RegionData* block = nullptr;
    if (c.head) {
        block = c.head;
        c.head = nextOf(block);
        --c.count;
        // Blocks of the large class differ in size, so a cached one can be too small for this
        // request. realloc leaves the old block allocated when it fails, which is why it is freed
        // by hand.
        if (block->size < c.size) {
            auto* grown = static_cast<_RegionData*>(std::realloc(block, bytesFor(c.size)));
            if (!grown) {
                std::free(block);
                block = nullptr;
            } else {
                block = grown;
                block->size = c.size;
            }
        }
    } else {
        block = static_cast<_RegionData*>(std::malloc(bytesFor(c.size)));
        if (block)
            block->size = c.size;
    }
    if (block)
        block->numRects = 0;
    trimStorage();
    return block;
}

// Returns owned storage to the cache; shared storage is left alone.
void releaseData(_RegionData* block)
{
    if (!block || block->size <= 0)
        return;
    std::lock_guard<std::mutex> guard(regionLock);
    int index = classOf(block->size);
    RegionSizeClass& c = Regions[index];
    setNext(block, c.head);
    c.head = block;
    ++c.count;
    // Starts the countdown only when none is running; otherwise a steady stream of releases would
    // put off the trimming for ever.
    if ((index == 2 || c.count > c.threshold) && c.countdown < 0)
        c.countdown = c.restart;
}

void freeData(_Region* r)
{
    if (owned(r))
        releaseData(r->data);
}

// Drops the storage and marks the region as failed. The result is false so that a caller can
// return it directly, and the set operations pass the mark on when a source carries it.
bool makeBroken(_Region* r)
{
    freeData(r);
    r->extents = emptyBox;
    r->data = &brokenData;
    return false;
}

void makeEmpty(_Region* r)
{
    // Keeps the top left corner and collapses the extents onto it; valid() expects a region
    // without boxes to have extents of zero size.
    freeData(r);
    r->extents.x2 = r->extents.x1;
    r->extents.y2 = r->extents.y1;
    r->data = &emptyData;
}

// Grows the storage for n more boxes (see the header's rules); false and a
// broken region when memory runs out.
bool rectAlloc(_Region* r, int64_t n)
{
    // The single box moves from the extents into slot 0 of the new block, which therefore needs
    // one place more than was asked for.
    if (!r->data) {
        _RegionData* data = allocData(n + 1);
        if (!data)
            return makeBroken(r);
        data->numRects = 1;
        boxesOf(data)[0] = r->extents;
        r->data = data;
        return true;
    }
    if (r->data->size == 0) {
        _RegionData* data = allocData(n);
        if (!data)
            return makeBroken(r);
        r->data = data;
        return true;
    }
    int64_t count = r->data->numRects;
    // A request for one box asks for much more, so that repeated addBox calls do not copy the list
    // each time: 32 boxes ask for room for 64, and 600 ask for 850.
    if (n == 1)
        n = count <= 500 ? count : 250;
    if (count + n > r->data->size) {
        _RegionData* data = allocData(count + n);
        if (!data)
            return makeBroken(r);
        std::memcpy(boxesOf(data), boxesOf(r->data), static_cast<size_t>(count) * sizeof(_Box));
        data->numRects = count;
        // Released after the copy, since another thread may take the block from the cache at once.
        releaseData(r->data);
        r->data = data;
    }
    return true;
}

// Makes room for n more boxes when the storage is short.
bool ensureRoom(_Region* r, int64_t n)
{
    if (owned(r) && r->data->numRects + n <= r->data->size)
        return true;
    return rectAlloc(r, n);
}

bool addBox(_Region* r, int x1, int y1, int x2, int y2)
{
    // This can move the storage, so box pointers taken earlier from the region are no longer good
    // afterwards, and the storage is looked up again below.
    if (!ensureRoom(r, 1))
        return false;
    boxesOf(r->data)[r->data->numRects++] = makeBox(x1, y1, x2, y2);
    return true;
}

void setExtents(_Region* r)
{
    if (!r->data)
        return;
    if (r->data->numRects == 0) {
        r->extents.x2 = r->extents.x1;
        r->extents.y2 = r->extents.y1;
        return;
    }
    const _Box* b = boxesOf(r->data);
    int64_t n = r->data->numRects;
    // In banded order the first box has the smallest top and the last one the largest bottom. The
    // x edges can be anywhere, so they need the loop.
    _Box e = makeBox(b[0].x1, b[0].y1, b[0].x2, b[n - 1].y2);
    for (int64_t i = 1; i < n; ++i) {
        e.x1 = std::min(e.x1, b[i].x1);
        e.x2 = std::max(e.x2, b[i].x2);
    }
    r->extents = e;
}

// ---- Band sweep ----------------------------------------------------------

// Merges the band starting at curStart into the one starting at prevStart when
// they touch and have the same x-spans; answers where the last band starts.
int64_t coalesce(_Region* r, int64_t prevStart, int64_t curStart)
{
    // The boxes from curStart to the end are the band just written, and those from prevStart to
    // curStart the band before it. Bands 0..10 and 10..20 that both hold just the span 0..5 become
    // one box with y 0..20. The result is the start to pass as prevStart next time, so a merged
    // band can go on growing.
    int64_t curCount = r->data->numRects - curStart;
    if (curCount == 0)
        return prevStart;
    if (curStart - prevStart != curCount)
        return curStart;
    _Box* prev = boxesOf(r->data) + prevStart;
    _Box* cur = boxesOf(r->data) + curStart;
    if (prev[0].y2 != cur[0].y1)
        return curStart;
    for (int64_t i = 0; i < curCount; ++i) {
        if (prev[i].x1 != cur[i].x1 || prev[i].x2 != cur[i].x2)
            return curStart;
    }
    int16_t y2 = cur[0].y2;
    for (int64_t i = 0; i < curCount; ++i)
        prev[i].y2 = y2;
    r->data->numRects -= curCount;
    return prevStart;
}

using BandOp = bool (*)(_Region*, const _Box*, const _Box*, const _Box*, const _Box*, int, int,
                        bool*);

bool appendBand(_Region* r, const _Box* b, const _Box* end, int top, int bottom)
{
    for (; b != end; ++b) {
        if (!addBox(r, b->x1, top, b->x2, bottom))
            return false;
    }
    return true;
}

const _Box* bandEnd(const _Box* b, const _Box* end)
{
    const _Box* e = b;
    // A band is recognised by its equal tops alone, which is enough for banded input.
    while (e != end && e->y1 == b->y1)
        ++e;
    return e;
}

bool unionO(_Region* r, const _Box* b1, const _Box* e1, const _Box* b2, const _Box* e2, int top,
            int bottom, bool* overlap)
{
    int x1;
    int x2;
    // Hands out the boxes of both bands in order of their left edge. At least one of the bands
    // must still have a box.
    auto take = [&]() -> const _Box* {
        if (b1 != e1 && (b2 == e2 || b1->x1 < b2->x1))
            return b1++;
        return b2++;
    };
    const _Box* first = take();
    x1 = first->x1;
    x2 = first->x2;
    while (b1 != e1 || b2 != e2) {
        const _Box* b = take();
        // Touching spans are joined as well as overlapping ones, but only a true overlap is
        // reported: 0..10 with 10..15 gives 0..15 and no overlap, while 0..10 with 8..15 gives the
        // same span and sets the flag.
        if (b->x1 <= x2) {
            if (b->x1 < x2)
                *overlap = true;
            x2 = std::max<int>(x2, b->x2);
        } else {
            if (!addBox(r, x1, top, x2, bottom))
                return false;
            x1 = b->x1;
            x2 = b->x2;
        }
    }
    return addBox(r, x1, top, x2, bottom);
}

bool intersectO(_Region* r, const _Box* b1, const _Box* e1, const _Box* b2, const _Box* e2,
                int top, int bottom, bool*)
{
    while (b1 != e1 && b2 != e2) {
        // The common part of the two current boxes, if there is one. For 0..10 and 5..20 it is
        // 5..10.
        int x1 = std::max(b1->x1, b2->x1);
        int x2 = std::min(b1->x2, b2->x2);
        if (x1 < x2 && !addBox(r, x1, top, x2, bottom))
            return false;
        // The box that ends first cannot meet anything further right, so it is left behind; when
        // both end at the same x, both are.
        bool end1 = b1->x2 == x2;
        bool end2 = b2->x2 == x2;
        if (end1)
            ++b1;
        if (end2)
            ++b2;
    }
    return true;
}

bool subtractO(_Region* r, const _Box* m, const _Box* me, const _Box* s, const _Box* se, int top,
               int bottom, bool*)
{
    // The left edge of what is still left of the current box of m. Taking 5..8 from 0..20 writes
    // 0..5, moves x1 to 8, and the loop at the end writes 8..20.
    int x1 = m->x1;
    auto nextMinuend = [&]() {
        ++m;
        if (m != me)
            x1 = m->x1;
    };
    while (m != me && s != se) {
        if (s->x2 <= x1) {
            ++s;
        } else if (s->x1 <= x1) {
            x1 = s->x2;
            // When s covers the rest of this box, s stays current, because it may reach into the
            // next box of m as well. Otherwise s is used up and the remainder of the box goes on.
            if (x1 >= m->x2)
                nextMinuend();
            else
                ++s;
        } else if (s->x1 < m->x2) {
            if (!addBox(r, x1, top, s->x1, bottom))
                return false;
            x1 = s->x2;
            if (x1 >= m->x2)
                nextMinuend();
            else
                ++s;
        } else {
            if (m->x2 > x1 && !addBox(r, x1, top, m->x2, bottom))
                return false;
            nextMinuend();
        }
    }
    while (m != me) {
        if (m->x2 > x1 && !addBox(r, x1, top, m->x2, bottom))
            return false;
        nextMinuend();
    }
    return true;
}

// Sweeps the bands of reg1 and reg2 into newReg (see the header for the rules).
bool regionOp(_Region* newReg, const _Region* reg1, const _Region* reg2, BandOp op,
              bool appendNon1, bool appendNon2, bool* overlap)
{
    if (broken(reg1) || broken(reg2))
        return makeBroken(newReg);

    // The sources' boxes, read before newReg changes (it may be one of them).
    _Box one1 = reg1->extents;
    _Box one2 = reg2->extents;
    // A source without storage is read from the local copy of its extents, which stays good when
    // newReg is that same region and its extents are overwritten.
    const _Box* r1 = reg1->data ? boxesOf(reg1->data) : &one1;
    const _Box* r2 = reg2->data ? boxesOf(reg2->data) : &one2;
    int64_t n1 = numOf(reg1);
    int64_t n2 = numOf(reg2);
    const _Box* r1End = r1 + n1;
    const _Box* r2End = r2 + n2;

    _RegionData* setAside = nullptr;
    // A destination that is also a source has to keep its boxes readable during the sweep, so its
    // block is put aside, the result goes to other storage, and the old block is released on both
    // ways out.
    if ((newReg == reg1 && n1 > 1) || (newReg == reg2 && n2 > 1)) {
        setAside = newReg->data;
        newReg->data = &emptyData;
    }
    if (!newReg->data)
        newReg->data = &emptyData;
    else if (owned(newReg))
        newReg->data->numRects = 0;
    // A first guess that avoids most regrowing; addBox still enlarges the storage if the result
    // needs more.
    int64_t newSize = 2 * std::max(n1, n2);
    if (newSize > newReg->data->size && !rectAlloc(newReg, newSize)) {
        releaseData(setAside);
        return false;
    }

    bool ok = true;
    // From here on ybot is the bottom of the rows already dealt with. It begins at the topmost
    // box, so that the first band is taken from its own top.
    int ybot = std::min(r1 != r1End ? r1->y1 : kMaxCoord, r2 != r2End ? r2->y1 : kMaxCoord);
    int64_t prevBand = 0;
    // Wraps the writing of one output band: it notes where the band starts, lets the callback add
    // the boxes, and then tries to merge the band with the one above it.
    auto emitBand = [&](auto&& write) {
        int64_t curBand = regionNumRects(newReg);
        if (!write())
            return false;
        prevBand = coalesce(newReg, prevBand, curBand);
        return true;
    };

    // Each round deals first with the rows that only the upper band covers, then with the rows
    // common to both. In a union of bands 0..10 and 5..15, the first band is copied for 0..5, the
    // callback gets 5..10, and 10..15 is left for appendRest.
    while (ok && r1 != r1End && r2 != r2End) {
        const _Box* b1End = bandEnd(r1, r1End);
        const _Box* b2End = bandEnd(r2, r2End);
        int ytop;
        if (r1->y1 < r2->y1) {
            if (appendNon1) {
                int top = std::max<int>(r1->y1, ybot);
                int bot = std::min(r1->y2, r2->y1);
                if (top < bot)
                    ok = emitBand([&] { return appendBand(newReg, r1, b1End, top, bot); });
            }
            ytop = r2->y1;
        } else if (r2->y1 < r1->y1) {
            if (appendNon2) {
                int top = std::max<int>(r2->y1, ybot);
                int bot = std::min(r2->y2, r1->y1);
                if (top < bot)
                    ok = emitBand([&] { return appendBand(newReg, r2, b2End, top, bot); });
            }
            ytop = r1->y1;
        } else {
            ytop = r1->y1;
        }
        ytop = std::max(ytop, ybot);
        ybot = std::min(r1->y2, r2->y2);
        // ybot at or above ytop means that the two bands have no row in common, so there is
        // nothing to combine.
        if (ok && ybot > ytop)
            ok = emitBand([&] { return op(newReg, r1, b1End, r2, b2End, ytop, ybot, overlap); });
        // A source moves on when its band is used up to the bottom. A band that reaches lower
        // stays current, and its rows above ybot are skipped in the next round.
        if (r1->y2 == ybot)
            r1 = b1End;
        if (r2->y2 == ybot)
            r2 = b2End;
    }

    auto appendRest = [&](const _Box* r, const _Box* end) {
        bool first = true;
        while (ok && r != end) {
            const _Box* bEnd = bandEnd(r, end);
            // The first band left over may have been swept in part, so it starts no higher than
            // ybot; the bands after it are still whole.
            int top = first ? std::max<int>(r->y1, ybot) : r->y1;
            first = false;
            if (top < r->y2)
                ok = emitBand([&] { return appendBand(newReg, r, bEnd, top, r->y2); });
            r = bEnd;
        }
    };
    if (appendNon1)
        appendRest(r1, r1End);
    if (appendNon2)
        appendRest(r2, r2End);

    releaseData(setAside);
    if (!ok)
        return false;
    // Brings the result into the usual form: no boxes means the shared empty data, one box means
    // null data with the box in the extents. With more boxes the extents are still out of date,
    // and the caller has to set them.
    int64_t count = newReg->data->numRects;
    if (count == 0) {
        freeData(newReg);
        newReg->data = &emptyData;
    } else if (count == 1) {
        newReg->extents = boxesOf(newReg->data)[0];
        freeData(newReg);
        newReg->data = nullptr;
    }
    return true;
}

_Box unionExtents(const _Box& a, const _Box& b)
{
    return makeBox(std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2),
                   std::max(a.y2, b.y2));
}

} // namespace

_Box* regionRects(_Region* region)
{
    return region->data ? boxesOf(region->data) : &region->extents;
}

int64_t regionNumRects(const _Region* region) { return numOf(region); }

// ---- Lifecycle -----------------------------------------------------------

void init(_Region* region, const _Box* box, int n)
{
    if (box) {
        region->extents = *box;
        region->data = nullptr;
        return;
    }
    region->extents = emptyBox;
    region->data = &emptyData;
    // Storage ahead of need is only a convenience: if it cannot be had, the region is still a
    // proper empty one and asks again when the first box is added.
    if (n > 1) {
        _RegionData* data = allocData(n);
        if (data)
            region->data = data;
    }
}

// Releases the boxes but not the record, for regions whose record belongs to the caller. Records
// from create go to destroy instead.
void uninit(_Region* region) { freeData(region); }

_Region* create(const _Box* box, int n)
{
    _Region* region = nullptr;
    {
        std::lock_guard<std::mutex> guard(regionLock);
        if (regionHeap) {
            region = regionHeap;
            regionHeap = reinterpret_cast<_Region*>(region->data);
            --regionDepth;
        }
    }
    if (!region)
        region = static_cast<_Region*>(std::malloc(sizeof(_Region)));
    // All failed calls get the same static record, so the result is never null. destroy recognises
    // it and leaves it alone.
    if (!region)
        return &brokenRegion;
    init(region, box, n);

    std::lock_guard<std::mutex> guard(regionLock);
    // Every create counts as one step while a countdown runs. When it ends, one spare record is
    // freed, and the count starts again from 6 as long as at least 11 are left.
    if (regionCountDown >= 0 && regionCountDown-- == 0) {
        if (regionHeap) {
            _Region* spare = regionHeap;
            regionHeap = reinterpret_cast<_Region*>(spare->data);
            --regionDepth;
            std::free(spare);
        }
        regionCountDown = regionDepth >= 11 ? 6 : -1;
    }
    return region;
}

void destroy(_Region* region)
{
    if (!region || region == &brokenRegion)
        return;
    freeData(region);
    std::lock_guard<std::mutex> guard(regionLock);
    // The record's own data field becomes the link of the free list, so the storage has to be
    // released before this.
    region->data = reinterpret_cast<_RegionData*>(regionHeap);
    regionHeap = region;
    // The depth is tested before it goes up, so the twelfth cached record is the one that starts
    // the countdown.
    if (regionDepth++ > 10 && regionCountDown < 0)
        regionCountDown = 25;
}

void reset(_Region* region, const _Box* box)
{
    freeData(region);
    region->extents = *box;
    region->data = nullptr;
}

void empty(_Region* region) { makeEmpty(region); }

bool copy(_Region* dst, const _Region* src)
{
    if (dst == src)
        return true;
    dst->extents = src->extents;
    // Here the source's data is null or one of the shared blocks, so the pointer itself can be
    // taken over. A broken source makes the copy broken as well, reported by the result.
    if (!owned(src)) {
        freeData(dst);
        dst->data = src->data;
        return !broken(src);
    }
    // The destination's own block is kept whenever it has room for the source's boxes, which
    // spares a trip through the cache.
    if (!owned(dst) || dst->data->size < src->data->numRects) {
        freeData(dst);
        dst->data = allocData(src->data->size);
        if (!dst->data)
            return makeBroken(dst);
    }
    dst->data->numRects = src->data->numRects;
    std::memmove(boxesOf(dst->data), boxesOf(src->data),
                 static_cast<size_t>(src->data->numRects) * sizeof(_Box));
    return true;
}

// Provides room, not content: a dst with null data gets a block with space for the boxes of src
// and none in use, and its extents stay as they were. In the other cases nothing changes.
bool dataCopy(_Region* dst, const _Region* src)
{
    if (dst->data || dst == src)
        return true;
    if (!owned(src))
        return true;
    _RegionData* data = allocData(src->data->numRects);
    if (!data)
        return makeBroken(dst);
    dst->data = data;
    return true;
}

// ---- Queries ---------------------------------------------------------------

bool notEmpty(const _Region* region) { return !isNil(region); }

// Compares the address, since emptyData holds the same values as brokenData.
bool broken(const _Region* region) { return region->data == &brokenData; }

_Box* extentsBox(_Region* region) { return &region->extents; }

int32_t area(const _Region* region)
{
    const _Box* b = rectsOf(region);
    int64_t sum = 0;
    for (int64_t i = 0; i < numOf(region); ++i)
        sum += static_cast<int64_t>(b[i].x2 - b[i].x1) * (b[i].y2 - b[i].y1);
    return static_cast<int32_t>(sum);
}

// Finds the largest number of boxes lying side by side in one band, 0 for an empty region.
int findMaxBand(const _Region* region)
{
    const _Box* b = rectsOf(region);
    const _Box* end = b + numOf(region);
    int best = 0;
    while (b != end) {
        const _Box* e = bandEnd(b, end);
        best = std::max(best, static_cast<int>(e - b));
        b = e;
    }
    return best;
}

bool valid(const _Region* region)
{
    const _Box& e = region->extents;
    if (e.x1 > e.x2 || e.y1 > e.y2)
        return false;
    if (!region->data)
        return e.x1 < e.x2 && e.y1 < e.y2;
    if (broken(region))
        return false;
    int64_t n = region->data->numRects;
    if (n < 0 || n > std::max<int64_t>(region->data->size, 0))
        return false;
    // Without boxes the extents must have zero size, and the data must be a block of the region's
    // own or the shared empty one.
    if (n == 0)
        return e.x1 == e.x2 && e.y1 == e.y2 && (owned(region) || region->data == &emptyData);
    // A single box belongs in the extents with null data, so a block holding exactly one is not
    // the accepted form.
    if (n == 1)
        return false;
    const _Box* b = boxesOf(region->data);
    _Box box = b[0];
    for (int64_t i = 0; i < n; ++i) {
        const _Box& r = b[i];
        if (r.x1 >= r.x2 || r.y1 >= r.y2)
            return false;
        box = unionExtents(box, r);
        if (i == 0)
            continue;
        const _Box& p = b[i - 1];
        if (r.y1 < p.y1)
            return false;
        // Neighbours in a band must have the same bottom and must not overlap; boxes that touch
        // are let through.
        if (r.y1 == p.y1 && (r.y2 != p.y2 || r.x1 < p.x2))
            return false;
    }
    return box.x1 == e.x1 && box.y1 == e.y1 && box.x2 == e.x2 && box.y2 == e.y2;
}

// Compares the box lists and not the covered pixels. The same area cut into boxes differently, as
// optimize can do, counts as unequal.
bool equal(const _Region* a, const _Region* b)
{
    const _Box& ea = a->extents;
    const _Box& eb = b->extents;
    if (ea.x1 != eb.x1 || ea.y1 != eb.y1 || ea.x2 != eb.x2 || ea.y2 != eb.y2)
        return false;
    if (numOf(a) != numOf(b))
        return false;
    const _Box* ba = rectsOf(a);
    const _Box* bb = rectsOf(b);
    for (int64_t i = 0; i < numOf(a); ++i) {
        if (ba[i].x1 != bb[i].x1 || ba[i].y1 != bb[i].y1 || ba[i].x2 != bb[i].x2 ||
            ba[i].y2 != bb[i].y2)
            return false;
    }
    return true;
}

bool pointIn(const _Region* region, int x, int y, _Box* box)
{
    const _Box& e = region->extents;
    if (numOf(region) == 0 || x < e.x1 || x >= e.x2 || y < e.y1 || y >= e.y2)
        return false;
    if (!region->data) {
        if (box)
            *box = e;
        return true;
    }
    const _Box* b = boxesOf(region->data);
    const _Box* end = b + region->data->numRects;
    for (; b != end; ++b) {
        // Passes over boxes that end above the point. After that, banded order allows an early
        // end: a box that begins below the point or to its right means that no later box can hold
        // it.
        if (y >= b->y2)
            continue;
        if (y < b->y1 || x < b->x1)
            return false;
        if (x < b->x2) {
            if (box)
                *box = *b;
            return true;
        }
    }
    return false;
}

int rectIn(const _Region* region, const _Box* box)
{
    if (numOf(region) == 0 || !extentsOverlap(region->extents, *box))
        return rgnOUT;
    if (!region->data && boxContains(region->extents, *box))
        return rgnIN;
    // Adds up the area shared with each box. The sum is exact because the boxes do not overlap: a
    // 10 x 10 rectangle with 50 pixels covered is rgnPART, with 100 it is rgnIN.
    int64_t covered = 0;
    const _Box* b = rectsOf(region);
    for (int64_t i = 0; i < numOf(region); ++i) {
        int64_t w = std::min(b[i].x2, box->x2) - std::max(b[i].x1, box->x1);
        int64_t h = std::min(b[i].y2, box->y2) - std::max(b[i].y1, box->y1);
        if (w > 0 && h > 0)
            covered += w * h;
    }
    int64_t whole = static_cast<int64_t>(box->x2 - box->x1) * (box->y2 - box->y1);
    if (covered == 0)
        return rgnOUT;
    return covered == whole ? rgnIN : rgnPART;
}

bool isCopyRegionListEmpty(const std::vector<_CopyRegion>& list)
{
    for (const _CopyRegion& entry : list) {
        // An entry with a null region counts as empty, while a region with null data counts as one
        // box and so makes the list non-empty.
        if (entry.region && !(entry.region->data && entry.region->data->numRects < 1))
            return false;
    }
    return true;
}

int printRegion(const _Region* region, int displayRegion)
{
    int n = static_cast<int>(numOf(region));
    const _Box& e = region->extents;
    std::fprintf(stderr, "    num: %d size: %d: ", n, static_cast<int>(sizeOf(region)));
    std::fprintf(stderr, "extents x,y,w,h: %d %d %d %d\n", e.x1, e.y1, e.x2 - e.x1, e.y2 - e.y1);
    if (displayRegion == ListBoxes) {
        const _Box* b = rectsOf(region);
        for (int i = 0; i < n; ++i) {
            std::fprintf(stderr, "    Rect%d x,y,w,h: %d %d %d %d \n", i + 1, b[i].x1, b[i].y1,
                         b[i].x2 - b[i].x1, b[i].y2 - b[i].y1);
        }
    }
    return n;
}

// ---- Set operations --------------------------------------------------------

bool unite(_Region* dst, const _Region* a, const _Region* b)
{
    if (a == b)
        return copy(dst, a);
    if (isNil(a)) {
        if (broken(a))
            return makeBroken(dst);
        return dst == b ? true : copy(dst, b);
    }
    if (isNil(b)) {
        if (broken(b))
            return makeBroken(dst);
        return dst == a ? true : copy(dst, a);
    }
    // A single box that contains all of the other region is the union already. If dst is that
    // region, there is nothing left to do.
    if (!a->data && boxContains(a->extents, b->extents))
        return dst == a ? true : copy(dst, a);
    if (!b->data && boxContains(b->extents, a->extents))
        return dst == b ? true : copy(dst, b);
    // Taken before the sweep, because dst may be one of the sources and regionOp can overwrite its
    // extents.
    _Box extents = unionExtents(a->extents, b->extents);
    bool overlap = false;
    if (!regionOp(dst, a, b, unionO, true, true, &overlap))
        return false;
    dst->extents = extents;
    return true;
}

bool intersect(_Region* dst, const _Region* a, const _Region* b)
{
    // isNil also lets broken regions in, so they are sorted out first and not mistaken for an
    // empty result.
    if (isNil(a) || isNil(b) || !extentsOverlap(a->extents, b->extents)) {
        if (broken(a) || broken(b))
            return makeBroken(dst);
        makeEmpty(dst);
        return true;
    }
    if (!a->data && !b->data) {
        _Box box = makeBox(std::max(a->extents.x1, b->extents.x1),
                           std::max(a->extents.y1, b->extents.y1),
                           std::min(a->extents.x2, b->extents.x2),
                           std::min(a->extents.y2, b->extents.y2));
        // The box was worked out beforehand, so dst may be either source. It cannot be empty, as
        // the extents were found to overlap.
        freeData(dst);
        dst->extents = box;
        dst->data = nullptr;
        return true;
    }
    if (!b->data && boxContains(b->extents, a->extents))
        return copy(dst, a);
    if (!a->data && boxContains(a->extents, b->extents))
        return copy(dst, b);
    if (a == b)
        return copy(dst, a);
    bool overlap = false;
    // Both append flags are off: rows covered by one source alone do not belong to an
    // intersection.
    if (!regionOp(dst, a, b, intersectO, false, false, &overlap))
        return false;
    setExtents(dst);
    return true;
}

bool subtract(_Region* dst, const _Region* m, const _Region* s)
{
    if (isNil(m) || isNil(s) || !extentsOverlap(m->extents, s->extents)) {
        if (broken(s))
            return makeBroken(dst);
        return copy(dst, m);
    }
    if (m == s) {
        makeEmpty(dst);
        return true;
    }
    bool overlap = false;
    // Rows covered by m alone are kept as they are, and rows covered by s alone are dropped.
    if (!regionOp(dst, m, s, subtractO, true, false, &overlap))
        return false;
    setExtents(dst);
    return true;
}

bool inverse(_Region* dst, const _Region* region, const _Box* box)
{
    // With nothing of the region inside the box, the inverse is the whole box.
    if (isNil(region) || !extentsOverlap(region->extents, *box)) {
        if (broken(region))
            return makeBroken(dst);
        freeData(dst);
        dst->extents = *box;
        dst->data = nullptr;
        return true;
    }
    // A region on the stack with null data owns no storage, so it needs no uninit.
    _Region whole = {*box, nullptr};
    bool overlap = false;
    if (!regionOp(dst, &whole, region, subtractO, true, false, &overlap))
        return false;
    setExtents(dst);
    return true;
}

bool uniteCoords(_Region* dst, const _Region* src, int a, int b, int c, int d, int containerType)
{
    // With RectCoords, c and d are a width and a height: 10, 20, 5, 5 means the box from (10, 20)
    // to (15, 25). With other values they are the right and bottom edges.
    _Box box = containerType == RectCoords ? makeBox(a, b, static_cast<int16_t>(a + c),
                                                     static_cast<int16_t>(b + d))
                                           : makeBox(a, b, c, d);
    if (box.x1 >= box.x2 || box.y1 >= box.y2)
        return copy(dst, src);
    _Region scratch = {box, nullptr};
    return unite(dst, src, &scratch);
}

void translate(_Region* region, int dx, int dy)
{
    _Box& e = region->extents;
    // Computed as int, so a result beyond 16 bits can be seen before it is narrowed.
    int x1 = e.x1 + dx;
    int y1 = e.y1 + dy;
    int x2 = e.x2 + dx;
    int y2 = e.y2 + dy;
    auto inRange = [](int v) { return v >= kMinCoord && v <= kMaxCoord; };
    auto shift = [dx, dy](_Box& b) { b = makeBox(b.x1 + dx, b.y1 + dy, b.x2 + dx, b.y2 + dy); };
    // When the shifted extents fit, so does every box inside them, and no box needs a check of its
    // own.
    if (inRange(x1) && inRange(y1) && inRange(x2) && inRange(y2)) {
        shift(e);
        if (region->data) {
            _Box* b = boxesOf(region->data);
            for (int64_t i = 0; i < region->data->numRects; ++i)
                shift(b[i]);
        }
        return;
    }
    // Edges are half-open, so a box that ends at the lowest coordinate or begins at the highest
    // holds no pixel any more.
    auto noPixel = [](int bx1, int by1, int bx2, int by2) {
        return bx2 <= kMinCoord || by2 <= kMinCoord || bx1 >= kMaxCoord || by1 >= kMaxCoord;
    };
    // One correction is enough: a box of 16-bit coordinates is no wider than the whole range, so
    // it cannot stick out at both ends. The span 32700..32760 moved by 20 becomes 32720..32767.
    auto clip = [](int& lo, int& hi) {
        if (lo < kMinCoord)
            lo = kMinCoord;
        else if (hi > kMaxCoord)
            hi = kMaxCoord;
    };
    if (noPixel(x1, y1, x2, y2)) {
        freeData(region);
        e = makeBox(x1, y1, x1, y1);
        region->data = &emptyData;
        return;
    }
    clip(x1, x2);
    clip(y1, y2);
    e = makeBox(x1, y1, x2, y2);
    if (!region->data)
        return;
    _Box* b = boxesOf(region->data);
    int64_t kept = 0;
    int64_t n = region->data->numRects;
    for (int64_t i = 0; i < n; ++i) {
        int bx1 = b[i].x1 + dx;
        int by1 = b[i].y1 + dy;
        int bx2 = b[i].x2 + dx;
        int by2 = b[i].y2 + dy;
        if (noPixel(bx1, by1, bx2, by2))
            continue;
        clip(bx1, bx2);
        clip(by1, by2);
        // Packs the surviving boxes towards the front. kept is never ahead of i, so no box is
        // overwritten before it has been read.
        b[kept++] = makeBox(bx1, by1, bx2, by2);
    }
    if (kept == n)
        return;
    // Dropped boxes can leave fewer than two and can shrink the extents, so the usual form is
    // restored here.
    region->data->numRects = kept;
    if (kept == 1) {
        e = b[0];
        freeData(region);
        region->data = nullptr;
    } else if (kept == 0) {
        freeData(region);
        e = makeBox(x1, y1, x1, y1);
        region->data = &emptyData;
    } else {
        setExtents(region);
    }
}

// Adds the boxes of src without merging them. The order is kept if src lies wholly after or before
// dst; otherwise the region is marked as unsorted and needs validate before it can be used in a
// set operation.
bool append(_Region* dst, const _Region* src)
{
    if (broken(src))
        return makeBroken(dst);
    if (!src->data && dst->data == &emptyData) {
        dst->extents = src->extents;
        dst->data = nullptr;
        return true;
    }
    int64_t n = numOf(src);
    if (n == 0)
        return true;
    int64_t dn = numOf(dst);
    // The first append makes room for at least 200 boxes, as more small pieces tend to follow.
    int64_t room = (dn == 0 && n < 200) ? 200 : n;
    _Box srcOne = src->extents; // src may be dst itself
    _Box srcExtents = src->extents;
    if (!ensureRoom(dst, room))
        return false;
    // Looked up after ensureRoom, because src may be dst and its storage may just have moved.
    const _Box* old = src->data ? boxesOf(src->data) : &srcOne;
    bool prepend = false;
    _Box* d = boxesOf(dst->data);
    // Asks for a real gap, below or to the right in the same band. Boxes that merely touch might
    // have to be merged, which is left to validate.
    auto after = [](const _Box& first, const _Box& last) {
        return first.y1 > last.y2 ||
               (first.y1 == last.y1 && first.y2 == last.y2 && first.x1 > last.x2);
    };
    if (dn == 0) {
        dst->extents = srcExtents;
    } else if (dst->extents.x2 > dst->extents.x1) {
        if (after(old[0], d[dn - 1])) {
            dst->extents.x1 = std::min(dst->extents.x1, srcExtents.x1);
            dst->extents.x2 = std::max(dst->extents.x2, srcExtents.x2);
            dst->extents.y2 = srcExtents.y2;
        } else if (after(d[0], old[n - 1])) {
            prepend = true;
            dst->extents.x1 = std::min(dst->extents.x1, srcExtents.x1);
            dst->extents.x2 = std::max(dst->extents.x2, srcExtents.x2);
            dst->extents.y1 = srcExtents.y1;
        } else {
            // Extents of zero width are the mark for unsorted boxes. validate tests for it, and
            // later appends see it and simply add at the end.
            dst->extents.x2 = dst->extents.x1;
        }
    }
    if (prepend) {
        // Makes room at the front first. Source and target can overlap, hence memmove.
        std::memmove(d + n, d, static_cast<size_t>(dn) * sizeof(_Box));
        std::memmove(d, old, static_cast<size_t>(n) * sizeof(_Box));
    } else {
        std::memmove(d + dn, old, static_cast<size_t>(n) * sizeof(_Box));
    }
    dst->data->numRects = dn + n;
    return true;
}

namespace {

// Sorts boxes by y1, then x1.
void QuickSortRects(_Box* rects, int64_t n)
{
    // validate depends on this order: within a band, a box can only extend the last one or follow
    // it.
    std::sort(rects, rects + n, [](const _Box& p, const _Box& q) {
        return p.y1 != q.y1 ? p.y1 < q.y1 : p.x1 < q.x1;
    });
}

// One banded region under construction in validate.
struct BandedRegion
{
    _Region reg;
    int64_t prevBand;
    int64_t curBand;
};

void closeBandedRegion(BandedRegion& ri)
{
    _Region* reg = &ri.reg;
    // The extents lag behind by one band while boxes are being added, so the last box is accounted
    // for here, and the last band gets its chance to merge.
    const _Box& last = boxesOf(reg->data)[reg->data->numRects - 1];
    reg->extents.y2 = last.y2;
    if (reg->extents.x2 < last.x2)
        reg->extents.x2 = last.x2;
    coalesce(reg, ri.prevBand, ri.curBand);
    if (reg->data->numRects == 1) {
        reg->extents = boxesOf(reg->data)[0];
        freeData(reg);
        reg->data = nullptr;
    }
}

} // namespace

// Turns a collection of boxes in any order into a banded region. The sorted boxes are dealt out to
// several regions, each banded in itself, which are then united in pairs. overlap, which may be
// null, reports whether boxes covered the same pixels.
bool validate(_Region* region, bool* overlap)
{
    bool dummy = false;
    if (!overlap)
        overlap = &dummy;
    *overlap = false;
    if (!region->data)
        return true;
    int64_t n = region->data->numRects;
    if (n == 0)
        return !broken(region);
    // Extents with a width mean that the boxes are in order already, so at most a lone box has to
    // move into the extents.
    if (region->extents.x1 < region->extents.x2) {
        if (n == 1) {
            region->extents = boxesOf(region->data)[0];
            freeData(region);
            region->data = nullptr;
        }
        return true;
    }

    _Box* input = boxesOf(region->data);
    QuickSortRects(input, n);

    std::vector<BandedRegion> ri;
    bool ok = true;
    auto fail = [&]() {
        for (BandedRegion& r : ri)
            freeData(&r.reg);
        makeBroken(region);
        return false;
    };
    try {
        ri.reserve(16);
        ri.push_back({{input[0], nullptr}, 0, 0});
        // Moves the first box from the extents into storage, since the loop below reads the last
        // box of each region from there.
        if (!rectAlloc(&ri[0].reg, 1))
            return fail();
        for (int64_t i = 1; i < n && ok; ++i) {
            const _Box& box = input[i];
            bool placed = false;
            // Gives the box to the first region that can take it, in its last band or below it.
            // With y spans 0..10, 5..15 and 10..20, the second box opens a new region and the
            // third goes back to the first.
            for (BandedRegion& r : ri) {
                _Region* reg = &r.reg;
                _Box& last = boxesOf(reg->data)[reg->data->numRects - 1];
                if (box.y1 == last.y1 && box.y2 == last.y2) {
                    if (box.x1 <= last.x2) {
                        if (box.x1 < last.x2)
                            *overlap = true;
                        if (box.x2 > last.x2)
                            last.x2 = box.x2;
                    } else {
                        ok = addBox(reg, box.x1, box.y1, box.x2, box.y2);
                    }
                    placed = true;
                    break;
                }
                if (box.y1 >= last.y2) {
                    if (reg->extents.x2 < last.x2)
                        reg->extents.x2 = last.x2;
                    if (reg->extents.x1 > box.x1)
                        reg->extents.x1 = box.x1;
                    // A band is complete only when a lower one begins, so this is the moment to
                    // merge it with the band above.
                    r.prevBand = coalesce(reg, r.prevBand, r.curBand);
                    r.curBand = reg->data->numRects;
                    ok = addBox(reg, box.x1, box.y1, box.x2, box.y2);
                    placed = true;
                    break;
                }
            }
            if (placed)
                continue;
            if (ri.size() == ri.capacity())
                ri.reserve(ri.capacity() * 2);
            int64_t regions = static_cast<int64_t>(ri.size());
            BandedRegion fresh = {{box, &emptyData}, 0, 0};
            // Sized for an even share of the boxes still to come: with 100 left and 3 regions open
            // it asks for (100 + 3) / 3 = 34.
            fresh.reg.data = allocData((n - i + regions) / regions);
            if (!fresh.reg.data) {
                ok = false;
                break;
            }
            ri.push_back(fresh);
            ok = addBox(&ri.back().reg, box.x1, box.y1, box.x2, box.y2);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        return fail();
    for (BandedRegion& r : ri)
        closeBandedRegion(r);

    size_t count = ri.size();
    while (count > 1 && ok) {
        size_t half = count / 2;
        // Unites the upper half of the regions into those half a step below; with an odd count the
        // first one sits out. Five regions become three, then two, then one.
        for (size_t j = count & 1; j < half + (count & 1) && ok; ++j) {
            _Region* reg = &ri[j].reg;
            _Region* other = &ri[j + half].reg;
            // Computed beforehand, because reg is both source and destination of the sweep.
            _Box extents = unionExtents(reg->extents, other->extents);
            ok = regionOp(reg, reg, other, unionO, true, true, overlap);
            reg->extents = extents;
            // The pointer is cleared after the release, so that this storage is not released a
            // second time.
            freeData(other);
            other->data = nullptr;
        }
        count -= half;
    }
    if (!ok) {
        for (size_t j = 0; j < count; ++j)
            freeData(&ri[j].reg);
        makeBroken(region);
        return false;
    }
    // The input boxes are needed until here. The region then takes over the storage of ri[0] with
    // the plain assignment, so that entry must not be freed.
    freeData(region);
    *region = ri[0].reg;
    return true;
}

_Region* rectsToRegion(int n, const _Rectangle* rects, int ctype)
{
    _Region* region = create(nullptr, 0);
    if (broken(region) || n <= 0)
        return region;
    auto toBox = [](const _Rectangle& r) {
        // The sum is an int and is cut to the highest coordinate before narrowing: x 32000 with
        // width 1000 ends at 32767 instead of wrapping to a negative edge.
        return makeBox(r.x, r.y, std::min(r.x + r.width, kMaxCoord),
                       std::min(r.y + r.height, kMaxCoord));
    };
    if (n == 1) {
        _Box box = toBox(rects[0]);
        if (box.x1 < box.x2 && box.y1 < box.y2) {
            region->extents = box;
            region->data = nullptr;
        }
        return region;
    }
    _RegionData* data = allocData(n);
    if (!data) {
        makeBroken(region);
        return region;
    }
    region->data = data;
    _Box* b = boxesOf(data);
    for (int i = 0; i < n; ++i) {
        _Box box = toBox(rects[i]);
        // Rectangles without any pixel are left out, so the count can end below n, even at 0 or 1,
        // which are handled next.
        if (box.x1 < box.x2 && box.y1 < box.y2)
            b[data->numRects++] = box;
    }
    if (data->numRects == 0) {
        makeEmpty(region);
        return region;
    }
    if (data->numRects == 1) {
        region->extents = b[0];
        freeData(region);
        region->data = nullptr;
        return region;
    }
    // With ctype 1 the rectangles are taken to be in banded order already and only the extents are
    // computed. Otherwise zero-width extents tell validate to sort them.
    if (ctype == 1) {
        setExtents(region);
    } else {
        region->extents.x1 = 0;
        region->extents.x2 = 0;
        bool overlap = false;
        validate(region, &overlap);
    }
    return region;
}

bool optimize(_Region* dst, const _Region* src)
{
    int64_t n = numOf(src);
    // Nothing can be joined with fewer than two boxes; dst is left untouched in that case.
    if (n < 2)
        return false;
    freeData(dst);
    dst->extents = emptyBox;
    dst->data = allocData(n);
    if (!dst->data) {
        dst->data = &emptyData;
        return false;
    }
    const _Box* in = boxesOf(src->data);
    _Box* out = boxesOf(dst->data);
    std::vector<bool> merged(static_cast<size_t>(n), false);
    int64_t written = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (merged[static_cast<size_t>(i)])
            continue;
        _Box box = in[i];
        for (int64_t j = i + 1; j < n; ++j) {
            // Tops ascend, so once a box starts below the current bottom, no later one can touch
            // it.
            if (in[j].y1 > box.y2)
                break;
            if (!merged[static_cast<size_t>(j)] && in[j].y1 == box.y2 && in[j].x1 == box.x1 &&
                in[j].x2 == box.x2) {
                // The bottom moves down at once, so a whole column of matching boxes is collected
                // in one pass.
                box.y2 = in[j].y2;
                merged[static_cast<size_t>(j)] = true;
            }
        }
        out[written++] = box;
    }
    dst->data->numRects = written;
    dst->extents = src->extents;
    return true;
}

} // namespace Utilities
