#include <gtest/gtest.h>

#include <algorithm>

#include "RenderFixture.h"
#include "core/Log.h"
#include "platform/image.h"

namespace sa::render::test {
namespace {

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};

using PainterTest = RenderFixture;

TEST_F(PainterTest, SpriteTakesItsTintAndLandsOnItsCentrePivot) {
    painter->DrawSprite("white", {100, 100}, {40, 40}, 0, {200, 30, 30, 255});
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(100, 100), {200, 30, 30, 255}, 2));
    EXPECT_TRUE(Near(f.At(82, 82), {200, 30, 30, 255}, 2));
    EXPECT_TRUE(Near(f.At(78, 100), kBackground, 2));
    EXPECT_TRUE(Near(f.At(100, 122), kBackground, 2));
}

TEST_F(PainterTest, BottomLeftPivotHangsTheSpriteUpAndRightOfThePoint) {
    painter->DrawSprite("corner", {100, 100}, {32, 32}, 0, kWhite);
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(101, 98), kWhite, 2));
    EXPECT_TRUE(Near(f.At(130, 69), kWhite, 2));
    EXPECT_TRUE(Near(f.At(101, 102), kBackground, 2));
    EXPECT_TRUE(Near(f.At(98, 90), kBackground, 2));
}

TEST_F(PainterTest, RotationTurnsClockwiseOnScreen) {
    // The arrow's white half is on top; a quarter turn clockwise puts it on the right.
    painter->DrawSprite("arrow", {100, 100}, {40, 40}, 90, kWhite);
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(110, 100), kWhite, 10));
    EXPECT_TRUE(Near(f.At(90, 100), kBlue, 10));
}

TEST_F(PainterTest, NegativeSizesMirrorAboutThePivot) {
    painter->DrawSprite("arrow", {100, 100}, {40, -40}, 0, kWhite);  // upside down: blue on top
    painter->DrawSprite("corner", {200, 100}, {-32, 32}, 0, kWhite); // swings to the pivot's left
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(100, 90), kBlue, 10));
    EXPECT_TRUE(Near(f.At(100, 110), kWhite, 10));
    EXPECT_TRUE(Near(f.At(190, 90), kWhite, 2));
    EXPECT_TRUE(Near(f.At(210, 90), kBackground, 2));
}

TEST_F(PainterTest, LaterDrawsCoverEarlierOnes) {
    painter->DrawSprite("white", {100, 100}, {40, 40}, 0, kRed);
    painter->DrawSprite("white", {110, 100}, {40, 40}, 0, kGreen);
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(85, 100), kRed, 2));
    EXPECT_TRUE(Near(f.At(100, 100), kGreen, 2));
}

TEST_F(PainterTest, MissingSpriteDrawsAFlatDiscAndWarnsOncePerName) {
    const auto warnings = [] {
        const auto lines = log::Recent(512);
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("no sprite 'ghost-sprite'") != std::string::npos;
        });
    };
    const auto before = warnings();
    painter->DrawSprite("ghost-sprite", {100, 100}, {40, 40}, 0, kWhite);
    painter->DrawSprite("ghost-sprite", {200, 100}, {40, 40}, 0, kWhite);
    EXPECT_EQ(warnings() - before, 1);
    const Image f = Frame();
    const Color standIn = StandInColour("ghost-sprite");
    EXPECT_TRUE(Near(f.At(100, 100), standIn, 2));
    EXPECT_TRUE(Near(f.At(200, 100), standIn, 2));
    // A disc: its bounding square's corners stay clear.
    EXPECT_TRUE(Near(f.At(82, 82), kBackground, 2));
}

struct FillCase {
    const char* name;
    Fill fill;
    PointF filled;  // fractions of the 100x100 image at (100,50)
    PointF empty;
    bool anyFilled = true;
};

class FillCases : public RenderFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillCases, ShowOnlyTheFilledPart) {
    const FillCase& c = GetParam();
    painter->DrawFilledImage("white", {100, 50, 100, 100}, kRed, c.fill);
    const Image f = Frame();
    const auto at = [&](const PointF p) { return f.At(100 + static_cast<int>(p.x * 100), 50 + static_cast<int>(p.y * 100)); };
    if (c.anyFilled) {
        EXPECT_TRUE(Near(at(c.filled), kRed, 2)) << c.name;
    } else {
        EXPECT_EQ(CountNear(f, 0, 0, 320, 200, kRed, 2), 0) << c.name;
    }
    EXPECT_TRUE(Near(at(c.empty), kBackground, 2)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Methods, FillCases,
    ::testing::Values(
        FillCase{"left quarter", {FillMethod::Horizontal, 0.25f, 0}, {0.2f, 0.5f}, {0.3f, 0.5f}},
        FillCase{"right quarter", {FillMethod::Horizontal, 0.25f, 1}, {0.8f, 0.5f}, {0.7f, 0.5f}},
        FillCase{"bottom third", {FillMethod::Vertical, 0.33f, 0}, {0.5f, 0.9f}, {0.5f, 0.6f}},
        FillCase{"top third", {FillMethod::Vertical, 0.33f, 1}, {0.5f, 0.1f}, {0.5f, 0.4f}},
        // From the bottom, clockwise on screen: a quarter covers the lower-left quadrant.
        FillCase{"radial quarter", {FillMethod::Radial360, 0.25f, 0, true}, {0.2f, 0.8f}, {0.8f, 0.8f}},
        FillCase{"radial quarter ccw", {FillMethod::Radial360, 0.25f, 0, false}, {0.8f, 0.8f}, {0.2f, 0.8f}},
        FillCase{"radial most", {FillMethod::Radial360, 0.9f, 0, true}, {0.8f, 0.2f}, {0.6f, 0.95f}},
        // A half turn about the bottom edge's middle, from the left over the top.
        FillCase{"half dial left half", {FillMethod::Radial180, 0.5f, 0, true}, {0.2f, 0.5f}, {0.8f, 0.5f}},
        FillCase{"half dial ccw", {FillMethod::Radial180, 0.5f, 0, false}, {0.8f, 0.5f}, {0.2f, 0.5f}},
        // A quarter turn about the bottom-left corner, from the left edge towards the bottom edge.
        FillCase{"corner dial", {FillMethod::Radial90, 0.5f, 0, true}, {0.2f, 0.3f}, {0.8f, 0.8f}},
        FillCase{"corner dial top right", {FillMethod::Radial90, 0.5f, 2, true}, {0.8f, 0.7f}, {0.2f, 0.2f}},
        FillCase{"nothing", {FillMethod::Horizontal, 0.0f, 0}, {0, 0}, {0.05f, 0.5f}, false}),
    [](const auto& param) {
        std::string n = param.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST_F(PainterTest, FillOfAFlatImageWithoutArtStillShowsTheAmount) {
    painter->DrawFilledImage("", {0, 0, 200, 20}, kGreen, {FillMethod::Horizontal, 0.5f, 0});
    const Image f = Frame();
    EXPECT_EQ(CountNear(f, 0, 0, 200, 20, kGreen, 2), 100 * 20);
}

TEST_F(PainterTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
    painter->DrawImage("panel", {20, 20, 200, 100}, kWhite);
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(25, 25), kRed, 2));     // corner stays 10x10
    EXPECT_TRUE(Near(f.At(214, 114), kRed, 2));
    EXPECT_TRUE(Near(f.At(120, 25), kGreen, 2));  // top edge
    EXPECT_TRUE(Near(f.At(25, 70), kGreen, 2));   // left edge
    EXPECT_TRUE(Near(f.At(120, 70), kBlue, 2));   // centre
    EXPECT_TRUE(Near(f.At(35, 35), kBlue, 2));    // the corner did not grow
}

TEST_F(PainterTest, NineSliceAtFractionalPlacesLeavesNoGapBetweenPieces) {
    painter->DrawImage("panel", {20.4f, 20.6f, 200.3f, 100.5f}, kWhite);
    const Image f = Frame();
    for (int y = 22; y < 119; ++y) EXPECT_FALSE(Near(f.At(120, y), kBackground, 2)) << y;
    for (int x = 22; x < 219; ++x) EXPECT_FALSE(Near(f.At(x, 70), kBackground, 2)) << x;
}

TEST_F(PainterTest, ClipsNestAndAnEmptyClipHidesEverything) {
    painter->PushClip({50, 50, 100, 100});
    painter->PushClip({100, 0, 200, 200});  // leaves 100..150 x 50..150
    painter->FillRect({0, 0, 320, 200}, kRed);
    painter->PopClip();
    painter->PopClip();
    painter->PushClip({10, 10, 0, 0});
    painter->FillRect({0, 0, 320, 200}, kGreen);
    painter->PopClip();
    const Image f = Frame();
    EXPECT_EQ(CountNear(f, 0, 0, 320, 200, kRed, 2), 50 * 100);
    EXPECT_TRUE(Near(f.At(120, 100), kRed, 2));
    EXPECT_EQ(CountNear(f, 0, 0, 320, 200, kGreen, 2), 0);
}

TEST_F(PainterTest, SpritesRespectTheClipAndKeepOrderWithOtherDrawing) {
    painter->FillRect({0, 0, 320, 200}, kGreen);  // queued drawing must land before the sprite
    painter->PushClip({0, 0, 100, 200});
    painter->DrawSprite("white", {100, 100}, {40, 40}, 0, kRed);
    painter->PopClip();
    painter->FillRect({0, 0, 90, 200}, kBlue);  // and drawing after it covers it
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(95, 100), kRed, 2));
    EXPECT_TRUE(Near(f.At(105, 100), kGreen, 2));
    EXPECT_TRUE(Near(f.At(85, 100), kBlue, 2));
}

TEST_F(PainterTest, AdjacentOpaqueTilesLeaveNoSeam) {
    // Even and odd sizes: a centre pivot of an odd size falls between pixels.
    for (const float size : {40.0f, 41.0f}) {
        painter->Clear(kBackground);
        painter->DrawSprite("white", {100, 100}, {size, size}, 0, kWhite);
        painter->DrawSprite("white", {100 + size, 100}, {size, size}, 0, kWhite);
        painter->DrawSprite("white", {100, 100 + size}, {size, size}, 0, kWhite);
        const Image f = Frame();
        for (int x = 82; x < 158; ++x) EXPECT_EQ(f.At(x, 100), kWhite) << size << " " << x;
        for (int y = 82; y < 138; ++y) EXPECT_EQ(f.At(100, y), kWhite) << size << " " << y;
    }
}

TEST_F(PainterTest, RepeatingArtIsTiledNotStretched) {
    // 128x64 from a 32x32 picture: 4 x 2 repeats of white-over-blue, each 32 tall.
    painter->DrawSprite("tile", {164, 100}, {128, 64}, 0, kWhite);
    const Image f = Frame();
    for (const int x : {105, 140, 170, 220}) {
        EXPECT_TRUE(Near(f.At(x, 72), kWhite, 2)) << x;   // top half of the first row of tiles
        EXPECT_TRUE(Near(f.At(x, 90), kBlue, 2)) << x;    // its bottom half
        EXPECT_TRUE(Near(f.At(x, 104), kWhite, 2)) << x;  // the second row starts white again
        EXPECT_TRUE(Near(f.At(x, 124), kBlue, 2)) << x;
    }
}

TEST_F(PainterTest, RoundedRectLeavesItsCornersOpen) {
    painter->FillRoundedRect({20, 20, 120, 60}, 20, kWhite);
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(21, 21), kBackground, 2));
    EXPECT_TRUE(Near(f.At(138, 78), kBackground, 2));
    EXPECT_TRUE(Near(f.At(80, 21), kWhite, 2));
    EXPECT_TRUE(Near(f.At(21, 50), kWhite, 2));
    EXPECT_TRUE(Near(f.At(30, 30), kWhite, 2));
}

TEST_F(PainterTest, TransparentTintDrawsNothing) {
    painter->DrawSprite("white", {100, 100}, {40, 40}, 0, {255, 255, 255, 0});
    painter->DrawImage("white", {0, 0, 50, 50}, {255, 0, 0, 0});
    EXPECT_GT(DominantColourShare(Frame(), 0), 0.999);
}

}  // namespace
}  // namespace sa::render::test

namespace sa::render::test {
namespace {

// A picture held in memory: its left half red, its right half green, `w` x `h` pixels.
std::shared_ptr<Texture2D> HalvesPicture(const int w, const int h) {
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) t->SetPixel(x, y, x < w / 2 ? Color32{255, 0, 0, 255} : Color32{0, 255, 0, 255});
    }
    return t;
}

using PicturePainterTest = RenderFixture;

TEST_F(PicturePainterTest, AHeldPictureIsDrawnWhole) {
    const auto picture = HalvesPicture(8, 8);
    ASSERT_TRUE(painter->DrawImage(Picture{picture}, {40, 40, 80, 40}, kWhite));
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(50, 60), kRed, 4));
    EXPECT_TRUE(Near(f.At(110, 60), kGreen, 4));
    EXPECT_TRUE(Near(f.At(130, 60), kBackground, 2));
}

TEST_F(PicturePainterTest, OnlyTheCutIsDrawnAndItIsKeptInsideThePicture) {
    const auto picture = HalvesPicture(8, 8);
    ASSERT_TRUE(painter->DrawImage(Picture{picture, {4, 0, 4, 8}}, {40, 40, 40, 40}, kWhite));
    // A cut reaching past the picture's edge keeps to the part that exists: the red half only.
    ASSERT_TRUE(painter->DrawImage(Picture{picture, {-4, 0, 8, 8}}, {100, 40, 40, 40}, kWhite));
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(42, 42), kGreen, 4));
    EXPECT_TRUE(Near(f.At(78, 78), kGreen, 4));
    EXPECT_TRUE(Near(f.At(102, 60), kRed, 4));
    EXPECT_TRUE(Near(f.At(138, 60), kRed, 4));
}

TEST_F(PicturePainterTest, AChangedPictureIsDrawnAsItIsNow) {
    const auto picture = HalvesPicture(8, 8);
    for (const bool cpuSprite : {false, true}) {
        SCOPED_TRACE(cpuSprite ? "scene sprite" : "ui image");
        picture->Fill({255, 0, 0, 255});
        painter->Clear(kBackground);
        const auto draw = [&] {
            if (cpuSprite) {
                ASSERT_TRUE(painter->DrawSprite(Picture{picture}, {60, 60}, {40, 40}, 0, kWhite));
            } else {
                ASSERT_TRUE(painter->DrawImage(Picture{picture}, {40, 40, 40, 40}, kWhite));
            }
        };
        draw();
        painter->EndFrame();
        EXPECT_TRUE(Near(Frame().At(60, 60), kRed, 4));
        picture->Fill({0, 0, 255, 255});
        draw();
        EXPECT_TRUE(Near(Frame().At(60, 60), kBlue, 4)) << "the new pixels, not the first upload";
        // Same size and version count, different picture: the cache must not mistake one for the other.
        painter->EndFrame();
    }
}

TEST_F(PicturePainterTest, ASceneSpritePictureHonoursItsPivotAndTurn) {
    const auto picture = HalvesPicture(8, 8);
    // Pivot at the top-left: the picture hangs down and right of the point.
    ASSERT_TRUE(painter->DrawSprite(Picture{picture, {}, {0.0f, 0.0f}}, {100, 50}, {40, 40}, 0, kWhite));
    // A half turn about the centre: green comes to the left.
    ASSERT_TRUE(painter->DrawSprite(Picture{picture}, {200, 100}, {40, 40}, 180, kWhite));
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(105, 55), kRed, 4));
    EXPECT_TRUE(Near(f.At(135, 85), kGreen, 4));
    EXPECT_TRUE(Near(f.At(95, 45), kBackground, 2));
    EXPECT_TRUE(Near(f.At(185, 100), kGreen, 10));
    EXPECT_TRUE(Near(f.At(215, 100), kRed, 10));
}

TEST_F(PicturePainterTest, NoEmptyOrDestroyedPictureIsDrawn) {
    auto destroyed = HalvesPicture(4, 4);
    destroyed->Destroy();
    EXPECT_FALSE(painter->DrawImage(Picture{}, {0, 0, 10, 10}, kWhite));
    EXPECT_FALSE(painter->DrawImage(Picture{std::make_shared<Texture2D>()}, {0, 0, 10, 10}, kWhite));
    EXPECT_FALSE(painter->DrawImage(Picture{destroyed}, {0, 0, 10, 10}, kWhite));
    EXPECT_FALSE(painter->DrawSprite(Picture{destroyed}, {5, 5}, {10, 10}, 0, kWhite));
    EXPECT_TRUE(Near(Frame().At(5, 5), kBackground, 2));
}

TEST_F(PicturePainterTest, TiledImagesRepeatAtTheirOwnSizeFromTheBottomLeft) {
    // "arrow" is 32 pixels, white over blue; a 64-pixel-tall rectangle holds two rows of it, and a
    // 48-pixel-wide one a whole tile and half of the next.
    painter->DrawTiledImage("arrow", {20, 20, 48, 64}, kWhite, 1.0f);
    const Image f = Frame();
    for (const int x : {24, 60}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Near(f.At(x, 28), kWhite, 10));
        EXPECT_TRUE(Near(f.At(x, 44), kBlue, 10));
        EXPECT_TRUE(Near(f.At(x, 60), kWhite, 10)) << "a stretched image would be blue here";
        EXPECT_TRUE(Near(f.At(x, 76), kBlue, 10));
    }
    EXPECT_TRUE(Near(f.At(70, 60), kBackground, 2)) << "the cut tile stays inside the rectangle";
    // The canvas scale grows the tiles: at 2, one tile fills the whole height.
    painter->Clear(kBackground);
    painter->DrawTiledImage("arrow", {20, 20, 64, 64}, kWhite, 2.0f);
    const Image g = Frame();
    EXPECT_TRUE(Near(g.At(40, 44), kWhite, 10));
    EXPECT_TRUE(Near(g.At(40, 76), kBlue, 10));
}

}  // namespace
}  // namespace sa::render::test
