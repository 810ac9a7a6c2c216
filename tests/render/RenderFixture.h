#pragma once
// A small offscreen stage for drawing tests: a surface, an atlas made in code with a few known
// sprites, and a painter over both.
#include <gtest/gtest.h>

#include <memory>

#include "render/AssetLibrary.h"
#include "render/OffscreenSurface.h"
#include "render/Painter.h"

namespace sa::render::test {

inline constexpr Color kBackground{10, 20, 30, 255};

// Sprites in the test atlas:
//  "white"  32x32 plain white, pivot centre
//  "arrow"  32x32: top half white, bottom half blue, pivot centre
//  "corner" 32x32 white, pivot bottom-left
//  "panel"  30x30 nine-sliced with 10-pixel borders: corners red, edges green, centre blue
//  "tile"   the arrow picture marked tileable (a repeating ground)
//  "dot"    8x8 plain white; "dot_2x" stands for its copy at twice the pixels, blue so a test sees which was drawn
std::unique_ptr<AssetLibrary> MakeTestAssets();

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    Image Frame() const { return surface->ReadPixels(); }

    std::unique_ptr<AssetLibrary> assets;
    std::unique_ptr<OffscreenSurface> surface;
    std::unique_ptr<Painter> painter;
};

}  // namespace sa::render::test
