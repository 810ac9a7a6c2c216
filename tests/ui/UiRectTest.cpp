/*
 * Checks the pure layout arithmetic: placing a rect in its parent, scaling it about a pivot,
 * testing a point against it and finding a canvas scale factor. No scene or canvas is built; plain
 * numbers go in and a rect or factor comes out. Two tables feed the parameterised tests, and the
 * remaining tests cover cases that need more than one call. Rects are written as x, y, width,
 * height with y growing upwards.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiRect.h"

namespace sa {
namespace {

// One row of the layout table. The text in what is printed on failure, since the numbers alone do
// not tell which case broke.
struct LayoutCase {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UiRect expected;
};

class RectLayout : public ::testing::TestWithParam<LayoutCase> {};

// Parent: 1080 x 1920 at (0, 0).
TEST_P(RectLayout, PlacesTheRectInItsParent) {
    const auto& c = GetParam();
    const UiRect parent{0, 0, 1080, 1920};
    EXPECT_EQ(LayoutRect(parent, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta), c.expected)
        << c.what;
}

// The size is the span between the anchors plus sizeDelta, and the pivot point is placed relative
// to the anchors plus anchoredPosition. With margins, 1080 - 40 = 1040 wide about the centre 540
// starts at 540 - 520 = 20. For the top-left case the top edge is 1920 - 16 = 1904, and 50 lower
// gives 1854.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectLayout,
    ::testing::Values(
        LayoutCase{"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
                   {440, 910, 200, 100}},
        LayoutCase{"centred moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {200, 100},
                   {450, 890, 200, 100}},
        LayoutCase{"stretched full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
        LayoutCase{"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60},
                   {20, 30, 1040, 1860}},
        // A full-screen panel moved down by the screen height sits just below the screen.
        LayoutCase{"below the screen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -1920}, {0, 0}, {0, -1920, 1080, 1920}},
        LayoutCase{"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {16, -16}, {100, 50},
                   {16, 1854, 100, 50}},
        LayoutCase{"bottom bar stretched horizontally", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 120},
                   {0, 0, 1080, 120}}));

// A result of LayoutRect can serve as the parent of the next call. The panel comes out at (240,
// 760, 600, 400), so the button's bottom right corner is at (830, 770). As a plain TEST this takes
// no table row.
TEST(RectLayout, ChildrenLayOutInsideTheirParentsRect) {
    const UiRect screen{0, 0, 1080, 1920};
    const UiRect panel = LayoutRect(screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
    const UiRect button = LayoutRect(panel, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 40});
    EXPECT_EQ(button, (UiRect{730, 770, 100, 40}));  // right edge 10 in from the panel's (840)
}

// The pivot of the first case is (200, 150). A width of 220 about it starts at 200 - 110 = 90, and
// a height of 110 starts at 150 - 55 = 95. A negative scale must still give a positive width,
// because point tests rely on it.
TEST(RectLayout, ScaleAboutPivotKeepsThePivotPoint) {
    const UiRect r{100, 100, 200, 100};
    EXPECT_EQ(ScaleAboutPivot(r, {0.5f, 0.5f}, {1.1f, 1.1f}), (UiRect{90, 95, 220, 110}));
    EXPECT_EQ(ScaleAboutPivot(r, {0, 0}, {2, 2}), (UiRect{100, 100, 400, 200}));
    EXPECT_EQ(ScaleAboutPivot(r, {0.5f, 0.5f}, {-1, 1}), r);  // mirrored, same area
}

// The near edges belong to a rect and the far ones do not, so a point on the border shared by two
// neighbours hits exactly one of them.
TEST(UiRectContains, FarEdgesBelongToTheNeighbour) {
    const UiRect left{0, 0, 10, 10};
    const UiRect right{10, 0, 10, 10};
    EXPECT_TRUE(left.Contains({0, 0}));
    EXPECT_FALSE(left.Contains({10, 5}));
    EXPECT_TRUE(right.Contains({10, 5}));
}

// A match of 0 follows the width, 1 follows the height, and values between blend the two.
struct ScaleCase {
    glm::vec2 screen;
    float match;
    float expected;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, FitsTheReferenceResolution) {
    const auto& c = GetParam();
    EXPECT_NEAR(CanvasScaleFactor(c.screen, {1080, 1920}, c.match), c.expected, 1e-5f);
}

// Where the screen has the reference shape, both ratios agree and match makes no difference: 720 /
// 1080 and 1280 / 1920 are both two thirds. An empty screen must give 1, not 0, so that nothing is
// later divided by zero or shrunk away.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{{1080, 1920}, 0.5f, 1.0f},
                                           ScaleCase{{540, 960}, 0.0f, 0.5f},
                                           ScaleCase{{720, 1280}, 1.0f, 2.0f / 3.0f},
                                           // 1280x720 landscape: width says 1.185, height 0.375.
                                           ScaleCase{{1280, 720}, 0.0f, 1280.0f / 1080.0f},
                                           ScaleCase{{1280, 720}, 1.0f, 720.0f / 1920.0f},
                                           ScaleCase{{1280, 720}, 0.5f, 0.6666667f},  // geometric mean
                                           ScaleCase{{0, 0}, 0.5f, 1.0f}));

}  // namespace
}  // namespace sa
