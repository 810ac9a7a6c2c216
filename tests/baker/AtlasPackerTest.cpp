/*
 * Checks rectangle packing by its rules instead of by exact positions, so the packer may change
 * its layout freely. Each case packs a list of sizes, then every placement is tested against its
 * page and against the later rectangles. Results are matched by index: place i belongs to size i.
 * Sizes that cannot fit must throw.
 */
#include "AtlasPacker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

namespace sa::baker {
namespace {

// Each rectangle is widened by the padding, so too small a gap counts as overlap. With a at x 2,
// 10 wide and pad 2, b may start at x 14 but not at 13, unless they are apart vertically.
bool Overlap(const PackPlace& a, const PackSize& as, const PackPlace& b, const PackSize& bs, int pad) {
    if (a.page != b.page) {
        return false;
    }
    return a.x < b.x + bs.w + pad && b.x < a.x + as.w + pad && a.y < b.y + bs.h + pad && b.y < a.y + as.h + pad;
}

struct PackCase {
    const char* name;
    std::vector<PackSize> sizes;
    int maxPage;
    // A lower bound only; using more pages still passes.
    int minPages;
};

// GoogleTest finds this by argument lookup and prints the case name in failures.
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class AtlasPackerCases : public ::testing::TestWithParam<PackCase> {};

TEST_P(AtlasPackerCases, PlacesEveryRectangleInsideItsPageWithoutOverlap) {
    const PackCase& c = GetParam();
    const int pad = 2;
    const PackResult r = AtlasPacker(c.maxPage, pad).Pack(c.sizes);
    // Must stop here on a mismatch, because places is indexed by the sizes below.
    ASSERT_EQ(r.places.size(), c.sizes.size());
    EXPECT_GE(static_cast<int>(r.pageSizes.size()), c.minPages);
    for (const PackSize& page : r.pageSizes) {
        EXPECT_LE(page.w, c.maxPage);
        EXPECT_LE(page.h, c.maxPage);
        // A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64.
        EXPECT_EQ(page.w & (page.w - 1), 0) << "width is a power of two";
        EXPECT_EQ(page.h & (page.h - 1), 0) << "height is a power of two";
    }
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        const PackPlace& p = r.places[i];
        ASSERT_LT(static_cast<size_t>(p.page), r.pageSizes.size());
        const PackSize& page = r.pageSizes[static_cast<size_t>(p.page)];
        EXPECT_GE(p.x, pad);
        EXPECT_GE(p.y, pad);
        EXPECT_LE(p.x + c.sizes[i].w, page.w) << "rectangle " << i;
        EXPECT_LE(p.y + c.sizes[i].h, page.h) << "rectangle " << i;
        for (size_t j = i + 1; j < c.sizes.size(); ++j) {
            EXPECT_FALSE(Overlap(p, c.sizes[i], r.places[j], c.sizes[j], pad)) << i << " and " << j;
        }
    }
}

std::vector<PackSize> Many(int count, int w, int h) { return std::vector<PackSize>(static_cast<size_t>(count), {w, h}); }

// Fixed arithmetic gives varied sizes that are the same on every run: 16x16, then 53x69, and so
// on.
std::vector<PackSize> Mixed() {
    std::vector<PackSize> v;
    for (int i = 0; i < 60; ++i) {
        v.push_back({16 + (i * 37) % 200, 16 + (i * 53) % 180});
    }
    return v;
}

// In the overflow case two 120 wide rectangles need 2 + 120 + 2 + 120 + 2 = 246 of 256, so a page
// holds four and 40 need ten pages.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AtlasPackerCases,
    ::testing::Values(PackCase{"single", {{10, 10}}, 64, 1},
                      PackCase{"exact_fit_of_a_page", {{60, 60}}, 64, 1},
                      PackCase{"mixed_sizes", Mixed(), 2048, 1},
                      PackCase{"overflow_to_more_pages", Many(40, 120, 120), 256, 10},
                      PackCase{"tall_and_wide", {{250, 8}, {8, 250}, {100, 100}, {8, 8}}, 256, 1}),
    [](const ::testing::TestParamInfo<PackCase>& p) { return p.param.name; });

TEST(AtlasPacker, RejectsARectangleLargerThanAPage) {
    // 62 with padding on both sides needs 66, over the limit of 64, even though the first
    // rectangle fits.
    EXPECT_THROW(AtlasPacker(64, 2).Pack({{10, 10}, {62, 10}}), std::invalid_argument);
    EXPECT_THROW(AtlasPacker(64, 2).Pack({{0, 10}}), std::invalid_argument);
}

}  // namespace
}  // namespace sa::baker
