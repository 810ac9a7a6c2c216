/*
 * Builds the stage the drawing tests share. A manifest names regions of one 128x32 atlas, the
 * atlas is painted in code, and SetUp puts a painter over it and a 320x200 surface. Tests then
 * draw through the painter and read pixels back with Frame().
 */
#include "RenderFixture.h"

#include <SDL.h>

namespace sa::render::test {

namespace {

// SDL_FillRect overwrites without blending, so an alpha of 0 really clears and later calls replace
// earlier ones.
void Paint(SDL_Surface* const s, const int x0, const int y0, const int w, const int h, const Color c) {
    const SDL_Rect r{x0, y0, w, h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

}  // namespace

std::unique_ptr<AssetLibrary> MakeTestAssets() {
    SpriteManifest manifest;
    manifest.Add("white", "test-atlas.png", SpriteInfo{0, 0, 0, 32, 32});
    manifest.Add("arrow", "test-atlas.png", SpriteInfo{0, 32, 0, 32, 32});
    // The same pixels as "white" with the pivot at 0, 1: y counts downwards, so 1 is the bottom
    // edge.
    manifest.Add("corner", "test-atlas.png", SpriteInfo{0, 0, 0, 32, 32, 0.0f, 1.0f});
    SpriteInfo panel{0, 64, 0, 30, 30};
    panel.borderLeft = panel.borderRight = panel.borderTop = panel.borderBottom = 10;
    manifest.Add("panel", "test-atlas.png", panel);
    SpriteInfo tile{0, 32, 0, 32, 32};  // the arrow picture, marked as repeating
    tile.tileable = true;
    manifest.Add("tile", "test-atlas.png", tile);
    // A small white dot and its sharp copy for dense screens, told apart by colour (the panel's blue centre).
    manifest.Add("dot", "test-atlas.png", SpriteInfo{0, 0, 0, 8, 8});
    // Lies exactly on the panel's centre: 64 + 10 across and 10 down.
    manifest.Add("dot_2x", "test-atlas.png", SpriteInfo{0, 74, 10, 10, 10});

    auto assets = std::make_unique<AssetLibrary>(std::move(manifest), "/nonexistent-test-assets");
    SDL_Surface* const atlas = SDL_CreateRGBSurfaceWithFormat(0, 128, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    Paint(atlas, 0, 0, 128, 32, {0, 0, 0, 0});
    Paint(atlas, 0, 0, 32, 32, {255, 255, 255, 255});
    Paint(atlas, 32, 0, 32, 16, {255, 255, 255, 255});
    Paint(atlas, 32, 16, 32, 16, {0, 0, 255, 255});
    // Order matters: green fills the whole panel, then blue and the red corners go on top, leaving
    // green on the edges.
    Paint(atlas, 64, 0, 30, 30, {0, 255, 0, 255});
    Paint(atlas, 74, 10, 10, 10, {0, 0, 255, 255});
    // The right corners start at 64 + 30 - 10 = 84, the lower ones at 30 - 10 = 20.
    for (const int cx : {64, 84}) {
        for (const int cy : {0, 20}) Paint(atlas, cx, cy, 10, 10, {255, 0, 0, 255});
    }
    assets->SetAtlas(0, atlas);
    return assets;
}

void RenderFixture::SetUp() {
    assets = MakeTestAssets();
    surface = OffscreenSurface::Create({320, 200});
    // Stops here on failure, before the null surface is dereferenced below.
    ASSERT_NE(surface, nullptr);
    painter = std::make_unique<Painter>(*surface, *assets);
    painter->Clear(kBackground);
}

}  // namespace sa::render::test
