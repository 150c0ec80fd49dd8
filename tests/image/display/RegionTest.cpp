/*
 * Checks region arithmetic on 16-bit boxes against a simple bitmap that is easy to trust. Random
 * boxes go into a _Region and a PixelModel side by side; the expected result is computed pixel by
 * pixel, turned into banded boxes by canonical and compared with what the region holds, box for
 * box and in order. Fixed tables and single tests cover storage, clipping and broken regions.
 * Regions set up with init are released with uninit, those from create or rectsToRegion with
 * destroy.
 */
#include "Region.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <tuple>
#include <thread>
#include <vector>

using namespace Utilities;

namespace {

// A plain pixel model of a region over a small window of the plane.
class PixelModel
{
public:
    // The window is half-open, and index does no range check, so coordinates must stay within -4
    // to 51. Random boxes reach from 0 to at most 36 + 12 = 48, which leaves an empty margin on
    // each side.
    static constexpr int kMin = -4;
    static constexpr int kMax = 52;
    static constexpr int kSpan = kMax - kMin;

    PixelModel() : m_bits(kSpan * kSpan, false) {}

    bool at(int x, int y) const { return m_bits[index(x, y)]; }
    void set(int x, int y, bool v) { m_bits[index(x, y)] = v; }

    void addBox(int x1, int y1, int x2, int y2)
    {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                set(x, y, true);
    }

    static PixelModel of(_Region* r)
    {
        PixelModel m;
        const _Box* b = regionRects(r);
        for (int64_t i = 0; i < regionNumRects(r); ++i)
            m.addBox(b[i].x1, b[i].y1, b[i].x2, b[i].y2);
        return m;
    }

    // The banded form with maximal runs and coalesced bands, as boxes.
    std::vector<_Box> canonical() const
    {
        std::vector<_Box> out;
        std::vector<std::pair<int, int>> prevRuns;
        size_t prevStart = 0;
        for (int y = kMin; y < kMax; ++y) {
            std::vector<std::pair<int, int>> runs;
            for (int x = kMin; x < kMax; ++x) {
                if (!at(x, y))
                    continue;
                int s = x;
                while (x < kMax && at(x, y))
                    ++x;
                runs.emplace_back(s, x);
            }
            // A row with the same runs as the one above stretches that band's boxes down by one.
            // An L shape with run 0-10 in rows 0-9 and 0-20 in rows 10-19 thus gives two boxes. An
            // empty row stores empty runs, so equal rows on both sides of a gap stay separate.
            // Equal non-empty runs also guarantee that out has a last box.
            if (!runs.empty() && runs == prevRuns && out.back().y2 == y) {
                for (size_t i = prevStart; i < out.size(); ++i)
                    out[i].y2 = static_cast<int16_t>(y + 1);
                continue;
            }
            prevStart = out.size();
            for (auto& r : runs)
                out.push_back({static_cast<int16_t>(r.first), static_cast<int16_t>(y),
                               static_cast<int16_t>(r.second), static_cast<int16_t>(y + 1)});
            prevRuns = runs;
        }
        return out;
    }

    int count() const
    {
        int n = 0;
        for (bool b : m_bits)
            n += b;
        return n;
    }

private:
    // Shifts both coordinates by kMin so that (-4, -4) lands on element 0; (0, 0) is 4 * 56 + 4 =
    // 228.
    static size_t index(int x, int y) { return static_cast<size_t>((y - kMin) * kSpan + (x - kMin)); }
    std::vector<bool> m_bits;
};

std::vector<_Box> boxesOf(_Region* r)
{
    const _Box* b = regionRects(r);
    if (!notEmpty(r))
        return {};
    return std::vector<_Box>(b, b + regionNumRects(r));
}

// The order counts: the same boxes in another sequence are different, because the order of bands
// and of boxes within them is part of what is checked.
bool sameBoxes(const std::vector<_Box>& a, const std::vector<_Box>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1 || a[i].x2 != b[i].x2 || a[i].y2 != b[i].y2)
            return false;
    return true;
}

std::string describe(const std::vector<_Box>& boxes)
{
    std::string s;
    for (const _Box& b : boxes)
        s += "(" + std::to_string(b.x1) + "," + std::to_string(b.y1) + "," + std::to_string(b.x2) +
             "," + std::to_string(b.y2) + ") ";
    return s;
}

// Checks that r is valid and in the canonical banded form of model.
void expectRegionIs(_Region* r, const PixelModel& model)
{
    // A failed ASSERT leaves just this helper, which avoids reading boxes from an invalid region;
    // the calling test carries on.
    ASSERT_TRUE(valid(r));
    std::vector<_Box> want = model.canonical();
    std::vector<_Box> got = boxesOf(r);
    EXPECT_TRUE(sameBoxes(got, want)) << "got " << describe(got) << "\nwant " << describe(want);
}

_Box box(int x1, int y1, int x2, int y2)
{
    return {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
            static_cast<int16_t>(y2)};
}

// A region of n random boxes inside the model's window, and its model.
void randomRegion(std::mt19937& rng, _Region* r, PixelModel& m, int n)
{
    // Both bounds are inclusive. The boxes may overlap or touch, and n may be 0, which leaves the
    // region empty. The caller passes a region that holds no storage yet, since init sets it up
    // from scratch, and releases it afterwards.
    std::uniform_int_distribution<int> pos(0, 36);
    std::uniform_int_distribution<int> len(1, 12);
    init(r, nullptr, 0);
    m = PixelModel();
    for (int i = 0; i < n; ++i) {
        int x = pos(rng), y = pos(rng), w = len(rng), h = len(rng);
        ASSERT_TRUE(uniteCoords(r, r, x, y, w, h, RectCoords));
        m.addBox(x, y, x + w, y + h);
    }
}

} // namespace

TEST(Region, set_operations_match_a_pixel_model_on_random_regions)
{
    // The fixed seed makes a failing round come up again in the next run. Each region gets 0 to 5
    // boxes, so empty operands occur too.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 400; ++round) {
        _Region a, b, out;
        PixelModel ma, mb;
        randomRegion(rng, &a, ma, static_cast<int>(rng() % 6));
        randomRegion(rng, &b, mb, static_cast<int>(rng() % 6));
        expectRegionIs(&a, ma);
        // out has to be initialised once before it can be a destination. It is then reused, so
        // each operation must also replace the previous result completely.
        init(&out, nullptr, 0);

        PixelModel mu, mi, ms, mv;
        for (int y = PixelModel::kMin; y < PixelModel::kMax; ++y)
            for (int x = PixelModel::kMin; x < PixelModel::kMax; ++x) {
                mu.set(x, y, ma.at(x, y) || mb.at(x, y));
                mi.set(x, y, ma.at(x, y) && mb.at(x, y));
                ms.set(x, y, ma.at(x, y) && !mb.at(x, y));
                mv.set(x, y, x >= 2 && x < 30 && y >= 5 && y < 40 && !ma.at(x, y));
            }
        ASSERT_TRUE(unite(&out, &a, &b));
        expectRegionIs(&out, mu);
        EXPECT_EQ(area(&out), mu.count());
        ASSERT_TRUE(intersect(&out, &a, &b));
        expectRegionIs(&out, mi);
        ASSERT_TRUE(subtract(&out, &a, &b));
        expectRegionIs(&out, ms);
        _Box frame = box(2, 5, 30, 40);
        ASSERT_TRUE(inverse(&out, &a, &frame));
        expectRegionIs(&out, mv);

        // In place: the destination is one of the sources.
        _Region c;
        init(&c, nullptr, 0);
        ASSERT_TRUE(copy(&c, &a));
        ASSERT_TRUE(unite(&c, &c, &b));
        expectRegionIs(&c, mu);
        // Here the destination is the region being subtracted, so its boxes must not be
        // overwritten before they have been read.
        ASSERT_TRUE(copy(&c, &b));
        ASSERT_TRUE(subtract(&c, &a, &c));
        expectRegionIs(&c, ms);

        // Point and rectangle queries agree with the model.
        for (int k = 0; k < 20; ++k) {
            int x = static_cast<int>(rng() % 44), y = static_cast<int>(rng() % 44);
            EXPECT_EQ(pointIn(&a, x, y, nullptr), ma.at(x, y)) << x << "," << y;
        }
        // The probe covers 10 by 10 pixels, so a count of 100 means fully inside and a count in
        // between means partly.
        _Box probe = box(10, 10, 20, 20);
        int inside = 0;
        for (int y = 10; y < 20; ++y)
            for (int x = 10; x < 20; ++x)
                inside += ma.at(x, y);
        EXPECT_EQ(rectIn(&a, &probe), inside == 0 ? rgnOUT : inside == 100 ? rgnIN : rgnPART);

        uninit(&a);
        uninit(&b);
        uninit(&c);
        uninit(&out);
    }
}

TEST(Region, validate_of_unordered_boxes_equals_uniting_them_one_by_one)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        int n = 2 + static_cast<int>(rng() % 40);
        std::vector<_Rectangle> rects;
        PixelModel m;
        for (int i = 0; i < n; ++i) {
            _Rectangle r = {static_cast<int16_t>(rng() % 36), static_cast<int16_t>(rng() % 36),
                            static_cast<uint16_t>(1 + rng() % 8),
                            static_cast<uint16_t>(1 + rng() % 8)};
            rects.push_back(r);
            m.addBox(r.x, r.y, r.x + r.width, r.y + r.height);
        }
        // The 2 to 41 boxes arrive unsorted and may overlap or repeat. The result must still be
        // sorted, merged and banded like the model.
        _Region* r = rectsToRegion(n, rects.data(), 0);
        expectRegionIs(r, m);
        destroy(r);
    }
}

TEST(Region, overlap_is_reported_for_shared_pixels_only)
{
    _Rectangle touching[] = {{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 10, 20, 5}};
    _Rectangle sharing[] = {{0, 0, 10, 10}, {5, 0, 10, 10}};
    for (auto [rects, n, expectOverlap] :
         {std::tuple{touching, 3, false}, std::tuple{sharing, 2, true}}) {
        _Region r;
        init(&r, nullptr, n);
        // The temporary one-box region lives until append has returned and is then destroyed, so r
        // must hold its own copy of the box. Boxes that meet at x = 10 share no pixel, because the
        // right and bottom edges are exclusive; in the second set x 5 to 9 is shared.
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(append(&r, std::unique_ptr<_Region, void (*)(_Region*)>(
                                       rectsToRegion(1, &rects[i], 0), destroy)
                                       .get()));
        r.extents.x2 = r.extents.x1; // mark unordered
        // Starts as the opposite of the expected answer, so the check passes only if validate
        // writes the flag.
        bool overlap = !expectOverlap;
        ASSERT_TRUE(validate(&r, &overlap));
        EXPECT_EQ(overlap, expectOverlap);
        EXPECT_TRUE(valid(&r));
        uninit(&r);
    }
}

struct BoxCase
{
    const char* name;
    std::vector<_Box> a;
    std::vector<_Box> b;
    char op; // u, i, s
    std::vector<_Box> want;
};

class RegionCases : public ::testing::TestWithParam<BoxCase>
{
};

// Unites the boxes one by one, so they may be given in any order, overlap or be empty. The
// returned struct carries its storage with it, and the caller has to release it with uninit.
_Region build(const std::vector<_Box>& boxes)
{
    _Region r;
    init(&r, nullptr, 0);
    for (const _Box& b : boxes)
        uniteCoords(&r, &r, b.x1, b.y1, b.x2, b.y2, BoxCoords);
    return r;
}

TEST_P(RegionCases, gives_the_expected_boxes)
{
    const BoxCase& c = GetParam();
    _Region a = build(c.a), b = build(c.b), out;
    init(&out, nullptr, 0);
    bool ok = c.op == 'u' ? unite(&out, &a, &b) : c.op == 'i' ? intersect(&out, &a, &b)
                                                           : subtract(&out, &a, &b);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(valid(&out));
    EXPECT_TRUE(sameBoxes(boxesOf(&out), c.want)) << describe(boxesOf(&out));
    uninit(&a);
    uninit(&b);
    uninit(&out);
}

// The hole case shows the banding: rows 0-9 and 20-29 keep one full-width box each, while rows
// 10-19 split into a left and a right box, four in total. The names become part of the test names,
// so they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RegionCases,
    ::testing::Values(
        BoxCase{"box_with_region_inside", {box(0, 0, 100, 100)}, {box(10, 10, 20, 20), box(30, 30, 40, 40)}, 'u', {box(0, 0, 100, 100)}},
        BoxCase{"touching_horizontally", {box(0, 0, 10, 10)}, {box(10, 0, 20, 10)}, 'u', {box(0, 0, 20, 10)}},
        BoxCase{"touching_bands_coalesce", {box(0, 0, 10, 10)}, {box(0, 10, 10, 20)}, 'u', {box(0, 0, 10, 20)}},
        BoxCase{"l_shape", {box(0, 0, 10, 10)}, {box(0, 10, 20, 20)}, 'u', {box(0, 0, 10, 10), box(0, 10, 20, 20)}},
        BoxCase{"disjoint_intersection", {box(0, 0, 10, 10)}, {box(20, 20, 30, 30)}, 'i', {}},
        BoxCase{"hole", {box(0, 0, 30, 30)}, {box(10, 10, 20, 20)}, 's',
                {box(0, 0, 30, 10), box(0, 10, 10, 20), box(20, 10, 30, 20), box(0, 20, 30, 30)}},
        BoxCase{"self_minus_cover", {box(0, 0, 10, 10)}, {box(-5, -5, 15, 15)}, 's', {}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(Region, intersect_of_disjoint_regions_is_empty_with_shared_storage)
{
    _Box b1 = box(0, 0, 10, 10), b2 = box(20, 0, 30, 10);
    _Region a, b, out;
    init(&a, &b1, 0);
    init(&b, &b2, 0);
    init(&out, nullptr, 0);
    ASSERT_TRUE(intersect(&out, &a, &b));
    EXPECT_EQ(out.data, &emptyData);
    EXPECT_FALSE(notEmpty(&out));
    // A broken operand makes the operation return false and marks the destination as broken. The
    // calls below then reuse out in that state.
    EXPECT_FALSE(intersect(&out, &a, &brokenRegion));
    EXPECT_TRUE(broken(&out));
    // Broken inputs spread through every set operation.
    EXPECT_FALSE(unite(&out, &a, &brokenRegion));
    EXPECT_FALSE(subtract(&out, &a, &brokenRegion));
    EXPECT_FALSE(inverse(&out, &brokenRegion, &b1));
    EXPECT_TRUE(broken(&out));
}

TEST(Region, translate_clips_to_the_sixteen_bit_range)
{
    _Region r = build({box(0, 0, 10, 10), box(20, 0, 30, 10), box(0, 20, 30, 30)});
    translate(&r, 40000, 0);
    EXPECT_FALSE(notEmpty(&r));
    EXPECT_EQ(r.data, &emptyData);

    _Region p = build({box(0, 0, 10, 10), box(32700, 0, 32760, 10)});
    // The second box moves to 32760-32820 and is cut at 32767, and the extents shrink with it. The
    // earlier shift by 40000 put the boxes entirely past that limit, which left the shared empty
    // storage.
    translate(&p, 60, 5);
    ASSERT_TRUE(valid(&p));
    std::vector<_Box> got = boxesOf(&p);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].x1, 32760);
    EXPECT_EQ(got[1].x2, 32767);
    EXPECT_EQ(p.extents.x2, 32767);
    uninit(&p);

    // A box shifted to start exactly at 32767 keeps no pixel and is dropped.
    _Region q = build({box(0, 0, 10, 10), box(100, 20, 110, 30)});
    // 100 + 32667 is 32767, so the second box has no width left after clipping. With one box
    // remaining the region goes back to the form without separate storage: data is null and the
    // extents are the box.
    translate(&q, 32667, 0);
    ASSERT_TRUE(valid(&q));
    EXPECT_EQ(regionNumRects(&q), 1);
    EXPECT_EQ(q.data, nullptr);
    EXPECT_EQ(q.extents.x1, 32667);
    uninit(&q);
}

TEST(Region, rects_to_region_skips_empty_rectangles_and_clips)
{
    _Rectangle one[] = {{5, 6, 7, 8}};
    _Region* r = rectsToRegion(1, one, 0);
    EXPECT_EQ(r->data, nullptr);
    EXPECT_EQ(r->extents.x2, 12);
    destroy(r);

    // The first rectangle has no width and the last no height, so both are skipped. The middle one
    // would end at 32860 and is cut at 32767, which leaves a single box.
    _Rectangle rects[] = {{0, 0, 0, 10}, {32760, 0, 100, 10}, {0, 20, 5, 0}};
    r = rectsToRegion(3, rects, 0);
    ASSERT_TRUE(valid(r));
    EXPECT_EQ(r->data, nullptr);
    EXPECT_EQ(r->extents.x1, 32760);
    EXPECT_EQ(r->extents.x2, 32767);
    destroy(r);
}

TEST(Region, unite_coords_reads_rectangles_and_corners)
{
    _Region r;
    init(&r, nullptr, 0);
    ASSERT_TRUE(uniteCoords(&r, &r, 10, 20, 30, 40, RectCoords));
    EXPECT_EQ(r.extents.x1, 10);
    EXPECT_EQ(r.extents.y1, 20);
    EXPECT_EQ(r.extents.x2, 40);
    EXPECT_EQ(r.extents.y2, 60);
    // The corners are read as x 100 to 90, which encloses nothing; that counts as success and not
    // as an error.
    ASSERT_TRUE(uniteCoords(&r, &r, 100, 100, 90, 120, BoxCoords)); // empty box: no change
    EXPECT_EQ(regionNumRects(&r), 1);
    EXPECT_TRUE(valid(&r));
    uninit(&r);
}

TEST(Region, storage_comes_in_size_classes)
{
    // A request is rounded up to its class, and the pairs sit on the borders: 8 still fits the
    // class of 8, while 9 already gets 32.
    for (auto [request, capacity] : {std::pair{2, 8}, {8, 8}, {9, 32}, {32, 32}, {33, 1024}, {1025, 2048}}) {
        _Region r;
        init(&r, nullptr, request);
        EXPECT_EQ(r.data->size, capacity) << request;
        uninit(&r);
    }
}

TEST(Region, copy_append_and_optimize)
{
    _Region a = build({box(0, 0, 10, 10), box(20, 0, 30, 10), box(0, 10, 10, 20)});
    _Region c;
    init(&c, nullptr, 0);
    ASSERT_TRUE(copy(&c, &a));
    EXPECT_TRUE(equal(&c, &a));

    // Appending a region that lies below keeps the order and the extents.
    _Region below = build({box(5, 30, 15, 40)});
    ASSERT_TRUE(append(&c, &below));
    EXPECT_EQ(c.extents.y2, 40);
    EXPECT_TRUE(valid(&c));

    _Region o;
    init(&o, nullptr, 0);
    // The result joins the left boxes of both bands into one that spans rows 0-19, next to a box
    // that ends at row 10. It is therefore no longer in the banded form that canonical produces.
    ASSERT_TRUE(optimize(&o, &a));
    std::vector<_Box> got = boxesOf(&o);
    EXPECT_TRUE(sameBoxes(got, {box(0, 0, 10, 20), box(20, 0, 30, 10)})) << describe(got);
    EXPECT_EQ(findMaxBand(&a), 2);
    EXPECT_EQ(area(&a), 300);
    for (_Region* r : {&a, &c, &below, &o})
        uninit(r);
}

TEST(Region, copy_region_list_is_empty_when_no_region_has_boxes)
{
    _Region none, one;
    init(&none, nullptr, 0);
    _Box b = box(0, 0, 1, 1);
    init(&one, &b, 0);
    // An empty list, a region without boxes and a null pointer all count as empty; one region with
    // a box is enough to change the answer.
    EXPECT_TRUE(isCopyRegionListEmpty({}));
    EXPECT_TRUE(isCopyRegionListEmpty({{1, &none}, {2, nullptr}}));
    EXPECT_FALSE(isCopyRegionListEmpty({{1, &none}, {2, &one}}));
}

TEST(Region, threads_may_work_on_their_own_regions_at_once)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread writes just its own element, so no lock is
    // needed. The counts are read after the joins. t is captured by value because the loop
    // variable changes while the threads run.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            std::mt19937 rng(static_cast<unsigned>(t));
            for (int i = 0; i < 300; ++i) {
                _Region* a = create(nullptr, 0);
                _Region* b = create(nullptr, 0);
                PixelModel ma, mb;
                for (int k = 0; k < 8; ++k) {
                    int x = static_cast<int>(rng() % 36), y = static_cast<int>(rng() % 36);
                    uniteCoords(a, a, x, y, 5, 5, RectCoords);
                    uniteCoords(b, b, y, x, 3, 7, RectCoords);
                }
                subtract(a, a, b);
                if (!valid(a))
                    ++failures[static_cast<size_t>(t)];
                destroy(a);
                destroy(b);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}
