#include <gtest/gtest.h>

#include <SDL.h>

#include "render/SoftwareSprites.h"

namespace sa::render {
namespace {

// 20x20: the top half opaque red, the bottom half half-transparent white.
SDL_Surface* MakeSource() {
    SDL_Surface* const s = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    const SDL_Rect top{0, 0, 20, 10};
    const SDL_Rect bottom{0, 10, 20, 10};
    SDL_FillRect(s, &top, 0xFFFF0000u);
    SDL_FillRect(s, &bottom, 0x80FFFFFFu);
    return s;
}

std::uint32_t At(const Bitmap& b, const int x, const int y) { return b.pixels[static_cast<std::size_t>(y * b.w + x)]; }

TEST(TransformSprite, ScalesPremultipliesAndTurnsAboutThePivot) {
    SDL_Surface* const src = MakeSource();
    const Bitmap plain = TransformSprite(src, 0, 0, 20, 20, 40, 40, 0, 0.5f, 0.5f);
    EXPECT_EQ(plain.w, 40);
    EXPECT_EQ(plain.h, 40);
    EXPECT_FLOAT_EQ(plain.anchorX, 20);
    EXPECT_EQ(At(plain, 20, 5), 0xFFFF0000u);
    EXPECT_EQ(At(plain, 20, 35), 0x80808080u);  // white at half alpha, premultiplied

    // A quarter turn clockwise moves the red top to the right side.
    const Bitmap turned = TransformSprite(src, 0, 0, 20, 20, 40, 40, 90, 0.5f, 0.5f);
    EXPECT_EQ(At(turned, 35, 20), 0xFFFF0000u);
    EXPECT_EQ(At(turned, 5, 20), 0x80808080u);

    // About a corner pivot the picture swings around that corner: the anchor is the pivot.
    const Bitmap corner = TransformSprite(src, 0, 0, 20, 20, 20, 20, 90, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(corner.anchorX, 20);
    EXPECT_FLOAT_EQ(corner.anchorY, 0);
    SDL_FreeSurface(src);
}

TEST(BlendBitmap, BlendsTintsAndClips) {
    SDL_Surface* const target = SDL_CreateRGBSurfaceWithFormat(0, 50, 50, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(target, nullptr, 0xFF000000u);
    SDL_Surface* const src = MakeSource();
    const Bitmap b = TransformSprite(src, 0, 0, 20, 20, 20, 20, 0, 0.5f, 0.5f);
    BlendBitmap(target, b, 25, 25, {255, 255, 255, 255}, {0, 0, 30, 50});
    const auto px = [&](const int x, const int y) { return static_cast<const std::uint32_t*>(target->pixels)[y * 50 + x]; };
    EXPECT_EQ(px(20, 17), 0xFFFF0000u);
    EXPECT_EQ(px(20, 32), 0xFF808080u);  // half white over black
    EXPECT_EQ(px(32, 17), 0xFF000000u);  // clipped
    BlendBitmap(target, b, 10, 25, {0, 255, 0, 255}, {0, 0, 50, 50});
    EXPECT_EQ(px(10, 17), 0xFF000000u);  // red times a green tint is black
    BlendBitmap(target, b, 10, 25, {255, 255, 255, 0}, {0, 0, 50, 50});
    EXPECT_EQ(px(10, 17), 0xFF000000u);  // a transparent tint draws nothing
    // Partly or wholly off the surface is safe.
    BlendBitmap(target, b, -5, -5, {255, 255, 255, 255}, {-100, -100, 500, 500});
    BlendBitmap(target, b, 500, 500, {255, 255, 255, 255}, {0, 0, 50, 50});
    SDL_FreeSurface(src);
    SDL_FreeSurface(target);
}

TEST(SoftwareSpriteCache, ReusesBitmapsPerSizeAndAngleStep) {
    SDL_Surface* const src = MakeSource();
    SoftwareSpriteCache cache;
    for (int i = 0; i < 200; ++i) cache.Get(src, 0, 0, 20, 20, 30, 30, static_cast<float>(i) * 0.9f, 0.5f, 0.5f);
    EXPECT_LE(cache.Count(), static_cast<std::size_t>(SoftwareSpriteCache::kAngleSteps / 2 + 1));
    const std::size_t before = cache.Count();
    cache.Get(src, 0, 0, 20, 20, 30, 30, 360.0f, 0.5f, 0.5f);  // the same as 0
    cache.Get(src, 0, 0, 20, 20, 30, 30, -0.5f, 0.5f, 0.5f);
    EXPECT_EQ(cache.Count(), before);
    cache.Get(src, 0, 0, 20, 20, 31, 30, 0, 0.5f, 0.5f);  // a new size is a new bitmap
    EXPECT_EQ(cache.Count(), before + 1);
    SDL_FreeSurface(src);
}

}  // namespace
}  // namespace sa::render
