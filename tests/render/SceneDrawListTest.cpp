#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "render/SceneDrawList.h"

namespace sa::render::test {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

// 320x200 screen, 10 world units tall: 20 pixels per unit.
const TopDownCamera kCamera{5, 10, 3, 5};

SceneSprite Square(const float x, const float z, const Color tint, const int order = 0, const float y = 0) {
    SceneSprite s;
    s.sprite = "white";
    s.x = x;
    s.y = y;
    s.z = z;
    s.width = s.height = 2;
    s.tint = tint;
    s.sortingOrder = order;
    return s;
}

TEST(TopDownCamera, MapsTheFloorOntoTheScreenAndBack) {
    const PixelSize screen{320, 200};
    const PointF centre = kCamera.WorldToScreen(5, 3, screen);
    EXPECT_FLOAT_EQ(centre.x, 160);
    EXPECT_FLOAT_EQ(centre.y, 100);
    const PointF rightUp = kCamera.WorldToScreen(6, 4, screen);  // +x right, +z up
    EXPECT_FLOAT_EQ(rightUp.x, 180);
    EXPECT_FLOAT_EQ(rightUp.y, 80);
    const PointF back = kCamera.ScreenToWorld(rightUp, screen);
    EXPECT_FLOAT_EQ(back.x, 6);
    EXPECT_FLOAT_EQ(back.y, 4);
    // A taller screen shows the same world height with more pixels per unit.
    EXPECT_FLOAT_EQ(kCamera.PixelsPerUnit(1280), 128);
}

using SceneDrawListTest = RenderFixture;

TEST_F(SceneDrawListTest, TheCameraTargetIsDrawnAtTheScreenCentre) {
    SceneDrawList list;
    list.Add(Square(5, 3, kRed));
    list.Add(Square(8, 3, kGreen));  // 3 units right: 60 pixels
    list.Draw(*painter, kCamera);
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(160, 100), kRed, 2));
    EXPECT_TRUE(Near(f.At(160 - 19, 100 - 19), kRed, 2));
    EXPECT_TRUE(Near(f.At(160 - 22, 100), kBackground, 2));
    EXPECT_TRUE(Near(f.At(220, 100), kGreen, 2));
}

TEST_F(SceneDrawListTest, LowerSortingOrderDrawsUnderneathWhateverTheAddingOrder) {
    // A snake adds parts with falling orders: each new part must sit under the ones before it.
    SceneDrawList list;
    list.Add(Square(5, 3, kRed, 9999));
    list.Add(Square(5.5f, 3, kGreen, 9998));
    list.Add(Square(6, 3, kBlue, 9997));
    list.Draw(*painter, kCamera);
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(165, 100), kRed, 2));    // red covers green where they overlap
    EXPECT_TRUE(Near(f.At(185, 100), kGreen, 2));  // green covers blue
    EXPECT_TRUE(Near(f.At(195, 100), kBlue, 2));
}

TEST_F(SceneDrawListTest, SameOrderDrawsTheFarthestFirstThenInAddingOrder) {
    SceneDrawList list;
    list.Add(Square(5, 3, kRed, 0, 1.0f));     // nearer the camera: on top
    list.Add(Square(5.5f, 3, kGreen, 0, 0.5f));
    list.Add(Square(9, 3, kRed, 0, 0.0f));
    list.Add(Square(9.5f, 3, kBlue, 0, 0.0f)); // same depth: later on top
    list.Draw(*painter, kCamera);
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(165, 100), kRed, 2));
    EXPECT_TRUE(Near(f.At(245, 100), kBlue, 2));
}

TEST_F(SceneDrawListTest, YawTurnsForwardTowardsPlusX) {
    SceneSprite arrow = Square(5, 3, {255, 255, 255, 255});
    arrow.sprite = "arrow";  // white half at the top of the picture = forward
    arrow.yawDegrees = 90;   // forward now points to +x: the screen's right
    SceneDrawList list;
    list.Add(arrow);
    list.Draw(*painter, kCamera);
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(170, 100), {255, 255, 255, 255}, 10));
    EXPECT_TRUE(Near(f.At(150, 100), kBlue, 10));
}

TEST_F(SceneDrawListTest, TintAndParticlesShow) {
    SceneDrawList list;
    list.Add(Square(5, 3, {255, 90, 90, 255}));  // a critter's red tint over white art
    SceneParticle spark;
    spark.x = 9;
    spark.z = 3;
    spark.size = 1;
    spark.colour = kGreen;
    list.Add(spark);
    list.Draw(*painter, kCamera);
    const Image f = Frame();
    EXPECT_TRUE(Near(f.At(160, 100), {255, 90, 90, 255}, 2));
    EXPECT_TRUE(Near(f.At(240, 100), kGreen, 2));
}

}  // namespace
}  // namespace sa::render::test
