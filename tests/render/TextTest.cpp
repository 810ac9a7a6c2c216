/*
 * Draws text through the fixture's painter, reads the frame back and judges it by its pixels
 * rather than by a stored picture. Most tests go through Draw, which clears, draws and returns the
 * bounding box of the ink, and then compare boxes with the layout box or with each other. The
 * limits are loose on purpose, since exact glyph shapes depend on the font and its rasterising.
 * The colour test counts pixels instead, and the last test watches the text cache.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "render/TextCache.h"

namespace sa::render::test {
namespace {

constexpr Color kInk{255, 255, 255, 255};

// The bounding box of pixels that are clearly not the background.
struct Ink {
    // The minimums start huge and the maximums at -1, so the first ink pixel sets all four. A
    // blank frame keeps these values with count 0.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
};

Ink FindInk(const Image& f, const Color background) {
    Ink ink;
    for (int y = 0; y < f.Height(); ++y) {
        for (int x = 0; x < f.Width(); ++x) {
            // The tolerance of 40 leaves out faint smoothed edges, which would otherwise widen the
            // box.
            if (Near(f.At(x, y), background, 40)) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            ++ink.count;
        }
    }
    return ink;
}

class TextTest : public RenderFixture {
protected:
    Ink Draw(const std::string& text, TextStyle style, const RectF box = {20, 20, 280, 160}) {
        // Without clearing, ink from an earlier Draw in the same test would be measured too.
        painter->Clear(kBackground);
        // A default Color{} stands for "not set" here and becomes white; a test that sets its own
        // colour keeps it.
        style.colour = style.colour == Color{} ? kInk : style.colour;
        painter->DrawText(text, box, style);
        return FindInk(Frame(), kBackground);
    }
};

TEST_F(TextTest, LabelInksInsideItsBoxAndGrowsWithItsText) {
    TextStyle style;
    style.size = 24;
    const Ink short_ = Draw("Energy: 1", style);
    const Ink long_ = Draw("Energy: 100", style);
    ASSERT_GT(short_.count, 50);
    EXPECT_GE(long_.minX, 20);
    EXPECT_GE(long_.minY, 20);
    EXPECT_LT(long_.maxY, 20 + 40);
    EXPECT_GT(long_.maxX - short_.maxX, 15);  // two more digits
}

TEST_F(TextTest, AlignmentMovesTheInk) {
    TextStyle style;
    style.size = 20;
    style.h = HAlign::Right;
    style.v = VAlign::Bottom;
    const Ink right = Draw("Level 3", style);
    // The default box starts at 20, 20 and is 280 by 160, so its right edge is 20 + 280 = 300 and
    // its bottom edge 20 + 160 = 180.
    EXPECT_GT(right.maxX, 300 - 10);
    EXPECT_LE(right.maxX, 300);
    EXPECT_GT(right.maxY, 180 - 12);
    style.h = HAlign::Center;
    style.v = VAlign::Middle;
    const Ink centre = Draw("Level 3", style);
    // The box's centre is (20 + 300) / 2 = 160 across and (20 + 180) / 2 = 100 down. The vertical
    // slack is wider because letters don't fill their line evenly.
    EXPECT_NEAR((centre.minX + centre.maxX) / 2.0, 160.0, 4.0);
    EXPECT_NEAR((centre.minY + centre.maxY) / 2.0, 100.0, 6.0);
}

TEST_F(TextTest, ColourComesFromTheStyleAndFromMarkupOnlyWhenRich) {
    TextStyle style;
    style.size = 28;
    style.colour = {255, 255, 0, 255};
    painter->DrawText("<color=#FF0000>WWW</color>", {20, 20, 280, 160}, style);
    Image f = Frame();
    EXPECT_EQ(CountNear(f, 0, 0, 320, 200, {255, 0, 0, 255}, 30), 0);
    EXPECT_GT(CountNear(f, 0, 0, 320, 200, {255, 255, 0, 255}, 30), 50);

    style.rich = true;
    // The yellow text of the first half must be gone, or the count of zero yellow pixels below
    // would fail.
    painter->Clear(kBackground);
    painter->DrawText("<color=#FF0000>WWW</color>", {20, 20, 280, 160}, style);
    f = Frame();
    EXPECT_GT(CountNear(f, 0, 0, 320, 200, {255, 0, 0, 255}, 30), 50);
    EXPECT_EQ(CountNear(f, 0, 0, 320, 200, {255, 255, 0, 255}, 30), 0);
}

TEST_F(TextTest, PlainTextShowsTagsLiterally) {
    TextStyle style;
    style.size = 20;
    const Ink plain = Draw("<b>hi</b>", style);
    style.rich = true;
    const Ink rich = Draw("<b>hi</b>", style);
    // Shown literally, the string has nine characters against two once the tags are taken as
    // markup, so twice the width is a modest bound.
    EXPECT_GT(plain.maxX - plain.minX, 2 * (rich.maxX - rich.minX));
}

TEST_F(TextTest, WrappingBreaksAtSpacesWithinTheWidth) {
    TextStyle style;
    style.size = 18;
    style.wrap = true;
    const Ink wrapped = Draw("one two three four five six seven eight", style, {20, 20, 120, 160});
    EXPECT_LE(wrapped.maxX, 20 + 120);
    // Ink taller than 3 * 18 = 54 pixels can't come from one line of size 18; the unwrapped draw
    // below must stay under 25.
    EXPECT_GT(wrapped.maxY - wrapped.minY, 3 * 18);
    style.wrap = false;
    const Ink single = Draw("one two three four five six seven eight", style, {20, 20, 120, 160});
    EXPECT_LT(single.maxY - single.minY, 25);
}

TEST_F(TextTest, LineBreaksStartNewLines) {
    TextStyle style;
    style.size = 18;
    const Ink one = Draw("a", style);
    const Ink two = Draw("a\nb", style);
    EXPECT_GT(two.maxY - one.maxY, 12);
}

TEST_F(TextTest, PicturesOfStringsAreReusedAndEventuallyDropped) {
    TextStyle style;
    style.size = 20;
    painter->DrawText("same", {0, 0, 200, 50}, style);
    painter->DrawText("same", {0, 60, 200, 50}, style);
    // The two draws differ only in position, so one cached picture must serve both.
    EXPECT_EQ(painter->Text().CachedCount(), 1u);
    // These frames draw no text, so the entry goes unused until the cache lets it go.
    for (int i = 0; i < 400; ++i) painter->EndFrame();
    EXPECT_EQ(painter->Text().CachedCount(), 0u);
}

}  // namespace
}  // namespace sa::render::test
