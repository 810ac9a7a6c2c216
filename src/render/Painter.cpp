/*
 * Draws shapes, sprites, images and text on a RenderSurface in one of two ways. Resolve turns a
 * name or a Picture into a texture, a source rectangle and a CPU surface. Sprites, circles and
 * ground tiles first try DrawSpriteOnCpu, which blends straight into the target's pixels; where
 * that is not possible, and for everything else, SDL's renderer does the work. SDL may hold its
 * commands back, so its draws pass through Queue, and the CPU path flushes them first to keep the
 * painting order. Both ways obey the same stack of clips.
 */
#include "render/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/Log.h"
#include "render/SoftwareSprites.h"
#include "render/SpriteCache.h"
#include "render/TextCache.h"
#include "render/TextureCache.h"
#include "platform/image.h"

namespace sa::render {

namespace {

constexpr int kDiscSize = 128;

// A white disc with a one-pixel soft edge, so scaled circles and corners look smooth.
SDL_Surface* MakeDiscImage() {
    SDL_Surface* const s = SDL_CreateRGBSurfaceWithFormat(0, kDiscSize, kDiscSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return nullptr;
    // The centre lies at 64, between two pixels, so distances below are measured from pixel
    // centres, half a pixel in.
    const float r = kDiscSize * 0.5f;
    for (int y = 0; y < kDiscSize; ++y) {
        auto* const row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kDiscSize; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float dy = static_cast<float>(y) + 0.5f - r;
            const float edge = r - std::sqrt(dx * dx + dy * dy);
            // Alpha falls from full to nothing across one pixel around the rim: half a pixel
            // inside gives 255, exactly on it 128, half a pixel outside 0.
            const auto a = static_cast<Uint32>(std::lround(std::clamp(edge + 0.5f, 0.0f, 1.0f) * 255.0f));
            // Clear pixels are white too, so linear filtering does not pull dark colour into the
            // edge, and a tint can give the disc any colour.
            row[x] = (a << 24) | 0x00FFFFFFu;
        }
    }
    return s;
}

SDL_Texture* MakeDisc(SDL_Renderer* const renderer, SDL_Surface* const image) {
    if (image == nullptr) return nullptr;
    SDL_Texture* const t = SDL_CreateTextureFromSurface(renderer, image);
    if (t != nullptr) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

// The modulation stays on the texture until changed, and textures are shared between draws, so it
// has to be set anew before a copy.
void Tint(SDL_Texture* const t, const Color c) {
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
}

SDL_FRect ToSdl(const RectF& r) { return {r.x, r.y, r.w, r.h}; }

SDL_Rect SourceRect(const SpriteInfo& info) { return {info.x, info.y, info.w, info.h}; }

}  // namespace

// The same name gives the same colour in each run, as nothing but its bytes goes in.
Color StandInColour(const std::string_view name) {
    // FNV-1a, then a hue on a soft, bright palette.
    std::uint32_t h = 2166136261u;
    // The cast keeps bytes above 127 from being sign-extended, which would change the hash where
    // char is signed.
    for (const char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    const float hue = static_cast<float>(h % 360u) / 60.0f;
    // The hue runs from 0 to just under 6, one unit per sector. For h % 360 = 90 the hue is 1.5
    // and x is 0.5, so case 1 gives (0.5, 1, 0).
    const float x = 1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f);
    std::array<float, 3> rgb{};
    switch (static_cast<int>(hue)) {
        case 0: rgb = {1, x, 0}; break;
        case 1: rgb = {x, 1, 0}; break;
        case 2: rgb = {0, 1, x}; break;
        case 3: rgb = {0, x, 1}; break;
        case 4: rgb = {x, 0, 1}; break;
        default: rgb = {1, 0, x}; break;
    }
    // Channels are squeezed into 0.35 to 0.9: (0.5, 1, 0) becomes (0.625, 0.9, 0.35).
    return Color::FromFloat(0.35f + rgb[0] * 0.55f, 0.35f + rgb[1] * 0.55f, 0.35f + rgb[2] * 0.55f);
}

// Members are initialised in the order the class declares them, and _disc is made from _discImage,
// so the image must be declared first. The image is kept afterwards because FillCircle blends from
// it on the CPU.
Painter::Painter(RenderSurface& surface, AssetLibrary& assets)
    : _surface(surface),
      _assets(assets),
      _text(std::make_unique<TextCache>(surface.Renderer(), assets)),
      _sprites(std::make_unique<SpriteCache>(surface.Renderer(), assets)),
      _cpuSprites(std::make_unique<SoftwareSpriteCache>()),
      _pictures(std::make_unique<TextureCache>(surface.Renderer())),
      _discImage(MakeDiscImage()),
      _disc(MakeDisc(surface.Renderer(), _discImage)) {}

Painter::~Painter() {
    // Destroying the texture needs its renderer alive, so the surface must outlive the painter.
    if (_disc != nullptr) SDL_DestroyTexture(_disc);
    if (_discImage != nullptr) SDL_FreeSurface(_discImage);
}

// Code that issues an SDL draw gets the renderer here, so that the pending mark is set. A draw
// that went round this would not be flushed and could land on top of a later CPU sprite.
SDL_Renderer* Painter::Queue() {
    _queued = true;
    return _surface.Renderer();
}

// Returns false, with nothing drawn, when the target has no reachable pixels or there is no source
// surface; callers then draw through SDL. Otherwise it fetches a bitmap already scaled, turned and
// mirrored, and blends it with the tint.
bool Painter::DrawSpriteOnCpu(SDL_Surface* const source, const int sx, const int sy, const int sw, const int sh,
                              const float pivotX, const float pivotYFromTop, const PointF at, const PointF size,
                              const float angleDegrees, const Color tint, const bool flipX, const bool flipY) {
    SDL_Surface* const target = _surface.Pixels();
    if (target == nullptr || source == nullptr) return false;
    // Sizes become whole pixels, at least one, so a sprite shrunk to 0.3 pixels still shows as a
    // dot.
    const int w = std::max(1, static_cast<int>(std::lround(size.x)));
    const int h = std::max(1, static_cast<int>(std::lround(size.y)));
    const Bitmap& bitmap = _cpuSprites->Get(source, sx, sy, sw, sh, w, h, angleDegrees, pivotX, pivotYFromTop, flipX, flipY);
    // Commands SDL still holds belong underneath this sprite; run later, they would paint over it.
    // The flag spares the flush between CPU sprites in a row.
    if (_queued) {
        SDL_RenderFlush(_surface.Renderer());
        _queued = false;
    }
    const PixelSize full = _surface.Size();
    // SDL's clip does not apply to direct pixel writes, so the top clip, or the whole surface, is
    // passed along.
    const RectF clip = _clips.empty() ? RectF{0, 0, static_cast<float>(full.w), static_cast<float>(full.h)} : _clips.back();
    BlendBitmap(target, bitmap, static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)), tint, clip);
    return true;
}

void Painter::Clear(const Color c) {
    // Clips left from earlier are dropped, on the stack and in SDL, so drawing after a clear
    // starts unclipped.
    _clips.clear();
    ApplyClip();
    Queue();
    _surface.Clear(c);
}

void Painter::FillRect(const RectF& rect, const Color c) {
    if (rect.Empty() || c.a == 0) return;
    SDL_SetRenderDrawColor(Queue(), c.r, c.g, c.b, c.a);
    const SDL_FRect r = ToSdl(rect);
    SDL_RenderFillRectF(_surface.Renderer(), &r);
}

// Tries the CPU disc, then the disc texture, and without either fills the enclosing square.
void Painter::FillCircle(const PointF centre, const float radius, const Color c) {
    if (radius <= 0 || c.a == 0) return;
    if (DrawSpriteOnCpu(_discImage, 0, 0, kDiscSize, kDiscSize, 0.5f, 0.5f, centre, {radius * 2, radius * 2}, 0, c)) return;
    if (_disc == nullptr) {
        FillRect({centre.x - radius, centre.y - radius, radius * 2, radius * 2}, c);
        return;
    }
    Tint(_disc, c);
    const SDL_FRect dst{centre.x - radius, centre.y - radius, radius * 2, radius * 2};
    SDL_RenderCopyF(Queue(), _disc, nullptr, &dst);
}

// Builds the shape from four quarters of the disc and three plain rectangles.
void Painter::FillRoundedRect(const RectF& in, float radius, const Color c) {
    if (in.Empty() || c.a == 0) return;
    // The radius may reach half the shorter side; beyond that, opposite corners would run into
    // each other.
    radius = std::min({radius, in.w * 0.5f, in.h * 0.5f});
    if (radius < 1.0f || _disc == nullptr) {
        FillRect(in, c);
        return;
    }
    Tint(_disc, c);
    SDL_Renderer* const r = Queue();
    // Both edges are rounded and the width taken between them: x = 10.4 with w = 20.4 runs from 10
    // to 31, so 21 wide. Rounding the width alone would give 20 and move the right edge.
    const RectF rect{std::round(in.x), std::round(in.y), std::round(in.x + in.w) - std::round(in.x),
                     std::round(in.y + in.h) - std::round(in.y)};
    radius = std::round(radius);
    constexpr int half = kDiscSize / 2;
    const std::array<SDL_Rect, 4> src{{{0, 0, half, half}, {half, 0, half, half}, {0, half, half, half}, {half, half, half, half}}};
    const float right = rect.x + rect.w - radius;
    const float bottom = rect.y + rect.h - radius;
    const std::array<SDL_FRect, 4> dst{{{rect.x, rect.y, radius, radius}, {right, rect.y, radius, radius},
                                        {rect.x, bottom, radius, radius}, {right, bottom, radius, radius}}};
    for (std::size_t i = 0; i < 4; ++i) SDL_RenderCopyF(r, _disc, &src[i], &dst[i]);
    // For 100x40 with radius 10, the middle is 80x40 and each side strip 10x20 between its
    // corners. The pieces must not overlap, or a translucent colour would be blended twice there.
    FillRect({rect.x + radius, rect.y, rect.w - 2 * radius, rect.h}, c);
    FillRect({rect.x, rect.y + radius, radius, rect.h - 2 * radius}, c);
    FillRect({right, rect.y + radius, radius, rect.h - 2 * radius}, c);
}

// A null texture in the result means there is no art, and callers test just that. Both an unknown
// name and an atlas without a texture are reported as missing.
Painter::Resolved Painter::Resolve(const std::string_view name) {
    const SpriteInfo* const info = _assets.Manifest().Find(name);
    if (info == nullptr) {
        _assets.ReportMissing(name);
        return {};
    }
    SDL_Texture* const texture = _sprites->Atlas(info->atlas);
    if (texture == nullptr) {
        _assets.ReportMissing(name);
        return {};
    }
    return {texture, info, _assets.Atlas(info->atlas)};
}

// The result points into scratch, so the caller's scratch must live as long as the result is used.
// A missing, destroyed or empty texture gives an empty result.
Painter::Resolved Painter::Resolve(const Picture& picture, SpriteInfo& scratch) {
    if (!picture.texture || picture.texture->IsDestroyed() || picture.texture->IsEmpty()) return {};
    const int w = picture.texture->Width();
    const int h = picture.texture->Height();
    const RectF& r = picture.source;
    // The cut, kept inside the picture; an empty cut is the whole picture.
    const int x0 = r.Empty() ? 0 : std::clamp(static_cast<int>(std::lround(r.x)), 0, w);
    const int y0 = r.Empty() ? 0 : std::clamp(static_cast<int>(std::lround(r.y)), 0, h);
    // The right edge cannot fall left of x0. In a picture 64 wide, a cut at 50 with width 30 runs
    // from 50 to 64, leaving 14 columns.
    const int x1 = r.Empty() ? w : std::clamp(static_cast<int>(std::lround(r.x + r.w)), x0, w);
    const int y1 = r.Empty() ? h : std::clamp(static_cast<int>(std::lround(r.y + r.h)), y0, h);
    if (x1 <= x0 || y1 <= y0) return {};
    const RectF cut{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
    const TextureCache::Upload* const upload = picture.round ? _pictures->GetRound(picture.texture, cut) : _pictures->Get(picture.texture);
    // Bitmaps made from a freed surface must go before the next CPU draw, because a new surface
    // may get the same address. The pointers serve as keys here and must not be dereferenced.
    for (const void* freed : _pictures->TakeFreedSurfaces()) _cpuSprites->Forget(freed);
    if (upload == nullptr || upload->texture == nullptr) return {};
    scratch = SpriteInfo{};
    scratch.atlas = -1;
    scratch.x = x0;
    scratch.y = y0;
    scratch.w = x1 - x0;
    scratch.h = y1 - y0;
    scratch.pivotX = picture.pivot.x;
    scratch.pivotY = picture.pivot.y;
    return {upload->texture, &scratch, upload->surface};
}

// Clips the cut as Resolve does, but without rounding to whole pixels. A cut at -10 with width 30
// counts as 20 wide.
PointF Painter::PictureSize(const Picture& picture) const {
    if (!picture.texture || picture.texture->IsDestroyed() || picture.texture->IsEmpty()) return {0, 0};
    const auto w = static_cast<float>(picture.texture->Width());
    const auto h = static_cast<float>(picture.texture->Height());
    if (picture.source.Empty()) return {w, h};
    const float x0 = std::clamp(picture.source.x, 0.0f, w);
    const float y0 = std::clamp(picture.source.y, 0.0f, h);
    return {std::clamp(picture.source.x + picture.source.w, x0, w) - x0, std::clamp(picture.source.y + picture.source.h, y0, h) - y0};
}

// A negative width or height asks for a mirrored sprite, so sizes are tested by absolute value; a
// zero side draws nothing.
void Painter::DrawSprite(const std::string_view name, const PointF at, const PointF signedSize, const float angleDegrees,
                         const Color tint) {
    const PointF size{std::fabs(signedSize.x), std::fabs(signedSize.y)};
    if (size.x <= 0 || size.y <= 0 || tint.a == 0) return;
    const Resolved s = Resolve(name);
    if (s.texture == nullptr) {
        const float d = std::min(size.x, size.y);
        FillCircle(at, d * 0.5f, StandInColour(name) * tint);
        return;
    }
    DrawResolvedSprite(s, at, signedSize, angleDegrees, tint);
}

// The result tells whether the picture could be used, not whether anything was drawn: a zero size
// or a clear tint still returns true.
bool Painter::DrawSprite(const Picture& picture, const PointF at, const PointF signedSize, const float angleDegrees,
                         const Color tint) {
    SpriteInfo scratch;
    const Resolved s = Resolve(picture, scratch);
    if (s.texture == nullptr) return false;
    if (std::fabs(signedSize.x) > 0 && std::fabs(signedSize.y) > 0 && tint.a > 0) DrawResolvedSprite(s, at, signedSize, angleDegrees, tint);
    return true;
}

void Painter::DrawResolvedSprite(const Resolved& s, const PointF at, const PointF signedSize, const float angleDegrees,
                                 const Color tint) {
    // With pivot 0.25, width 40 and position 100, the sprite spans 90 to 130. Mirrored, the pivot
    // becomes 0.75 and it spans 70 to 110.
    const bool flipX = signedSize.x < 0;
    const bool flipY = signedSize.y < 0;
    const PointF size{std::fabs(signedSize.x), std::fabs(signedSize.y)};
    // Mirroring keeps the pivot where it is: the picture swings over to its other side.
    const float pivotX = flipX ? 1.0f - s.info->pivotX : s.info->pivotX;
    const float pivotY = flipY ? 1.0f - s.info->pivotY : s.info->pivotY;
    // Tiling starts past one and a half times the art's size, where DrawTiled's rounding begins to
    // give two repeats. Turned or mirrored sprites are stretched, since DrawTiled knows neither
    // angle nor flip.
    if (s.info->tileable && !flipX && !flipY && std::fabs(angleDegrees) < 0.01f &&
        (size.x > static_cast<float>(s.info->w) * 1.5f || size.y > static_cast<float>(s.info->h) * 1.5f)) {
        // DrawTiled wants the top-left corner, so the pivot's share of the size is taken off the
        // position.
        DrawTiled(s, {at.x - s.info->pivotX * size.x, at.y - s.info->pivotY * size.y, size.x, size.y}, tint);
        return;
    }
    if (DrawSpriteOnCpu(s.surface, s.info->x, s.info->y, s.info->w, s.info->h, pivotX, pivotY, at,
                        size, angleDegrees, tint, flipX, flipY)) {
        return;
    }
    // SDL measures the turning point from the destination's corner in pixels, hence the pivot
    // fraction times the size.
    const SDL_FPoint pivot{pivotX * size.x, pivotY * size.y};
    const SDL_FRect dst{at.x - pivot.x, at.y - pivot.y, size.x, size.y};
    const SDL_Rect src = SourceRect(*s.info);
    Tint(s.texture, tint);
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (std::fabs(angleDegrees) < 0.01f && flip == 0) {
        SDL_RenderCopyF(Queue(), s.texture, &src, &dst);
    } else {
        SDL_RenderCopyExF(Queue(), s.texture, &src, &dst, angleDegrees, &pivot, static_cast<SDL_RendererFlip>(flip));
    }
}

void Painter::DrawTiled(const Resolved& s, const RectF& rect, const Color tint) {
    // A whole number of repeats near the art's own size, so the ground keeps its grain at any zoom
    // and scales with the world; tile edges fall on whole pixels so no seam shows between them.
    const int across = std::max(1, static_cast<int>(std::lround(rect.w / static_cast<float>(s.info->w))));
    const int down = std::max(1, static_cast<int>(std::lround(rect.h / static_cast<float>(s.info->h))));
    // Ground 300 wide with art 128 wide gives 2.34, so 2 repeats, each stretched to 150.
    const float tw = rect.w / static_cast<float>(across);
    const float th = rect.h / static_cast<float>(down);
    const PixelSize screen = _surface.Size();
    SDL_Surface* const atlas = s.surface;
    for (int j = 0; j < down; ++j) {
        // A tile's lower edge and the next one's upper edge come from the same expression, so they
        // round alike. With tiles 33.3 high the edges are 0, 33, 67 and 100.
        const float y0 = std::round(rect.y + th * static_cast<float>(j));
        const float y1 = std::round(rect.y + th * static_cast<float>(j + 1));
        // Rows entirely off the surface are skipped before any work is done; columns get the same
        // test below.
        if (y1 <= 0 || y0 >= static_cast<float>(screen.h)) continue;
        for (int i = 0; i < across; ++i) {
            const float x0 = std::round(rect.x + tw * static_cast<float>(i));
            const float x1 = std::round(rect.x + tw * static_cast<float>(i + 1));
            if (x1 <= 0 || x0 >= static_cast<float>(screen.w)) continue;
            if (DrawSpriteOnCpu(atlas, s.info->x, s.info->y, s.info->w, s.info->h, 0.0f, 0.0f, {x0, y0}, {x1 - x0, y1 - y0},
                                0.0f, tint)) {
                continue;
            }
            Tint(s.texture, tint);
            const SDL_Rect src = SourceRect(*s.info);
            const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderCopyF(Queue(), s.texture, &src, &dst);
        }
    }
}

void Painter::DrawImage(const std::string_view name, const RectF& rect, const Color tint, const float sliceScale) {
    if (rect.Empty() || tint.a == 0) return;
    if (name.empty()) {
        FillRect(rect, tint);
        return;
    }
    const Resolved s = Resolve(name);
    if (s.texture == nullptr) {
        FillRoundedRect(rect, std::min(rect.w, rect.h) * 0.2f, StandInColour(name) * tint);
        return;
    }
    DrawResolvedImage(s, rect, tint, sliceScale);
}

void Painter::DrawTurnedImage(const std::string_view name, const RectF& rect, const PointF pivot, const float angleDegrees,
                              const Color tint) {
    if (rect.Empty() || tint.a == 0) return;
    const Resolved s = name.empty() ? Resolved{} : Resolve(name);
    // Without art the angle is ignored and DrawImage fills the upright rectangle.
    if (s.texture == nullptr) {
        DrawImage(name, rect, tint, 0.0f);
        return;
    }
    // The element's pivot, not the sprite's own, is what the picture turns about.
    SpriteInfo placed = *s.info;
    placed.pivotX = pivot.x;
    placed.pivotY = pivot.y;
    // Otherwise a large element could end up in DrawTiled and repeat the art instead of stretching
    // it.
    placed.tileable = false;
    // The position is where the pivot falls inside the rectangle, so at angle 0 the picture fills
    // the rectangle exactly.
    DrawResolvedSprite({s.texture, &placed, s.surface}, {rect.x + pivot.x * rect.w, rect.y + pivot.y * rect.h}, {rect.w, rect.h},
                       angleDegrees, tint);
}

bool Painter::DrawImage(const Picture& picture, const RectF& rect, const Color tint) {
    SpriteInfo scratch;
    const Resolved s = Resolve(picture, scratch);
    if (s.texture == nullptr) return false;
    if (!rect.Empty() && tint.a > 0) DrawResolvedImage(s, rect, tint, 0.0f);
    return true;
}

void Painter::DrawResolvedImage(const Resolved& s, const RectF& rect, const Color tint, const float sliceScale) {
    Tint(s.texture, tint);
    // Art without borders, or a scale of 0, is stretched whole; callers pass 0 to switch slicing
    // off.
    if (s.info->Sliced() && sliceScale > 0.0f) {
        DrawSliced(s, rect, tint, sliceScale);
        return;
    }
    const SDL_Rect src = SourceRect(*s.info);
    const SDL_FRect dst = ToSdl(rect);
    SDL_RenderCopyF(Queue(), s.texture, &src, &dst);
}

void Painter::DrawTiledImage(const std::string_view name, const RectF& rect, const Color tint, const float tileScale) {
    if (rect.Empty() || tint.a == 0) return;
    const Resolved s = name.empty() ? Resolved{} : Resolve(name);
    if (s.texture == nullptr) {
        DrawImage(name, rect, tint, 0.0f);  // the same flat stand-in as a stretched image
        return;
    }
    DrawUiTiles(s, rect, tint, tileScale);
}

bool Painter::DrawTiledImage(const Picture& picture, const RectF& rect, const Color tint, const float tileScale) {
    SpriteInfo scratch;
    const Resolved s = Resolve(picture, scratch);
    if (s.texture == nullptr) return false;
    if (!rect.Empty() && tint.a > 0) DrawUiTiles(s, rect, tint, tileScale);
    return true;
}

void Painter::DrawUiTiles(const Resolved& s, const RectF& rect, const Color tint, const float tileScale) {
    const float tw = static_cast<float>(s.info->w) * tileScale;
    const float th = static_cast<float>(s.info->h) * tileScale;
    // Tiles below a pixel, or tens of thousands of them, would only cost time: stretch instead.
    if (tw < 1.0f || th < 1.0f || (rect.w / tw) * (rect.h / th) > 4096.0f) {
        // Tiles of 10x10 over 1000x1000 would need 10000 copies, above the limit of 4096, so one
        // stretched copy is drawn.
        DrawResolvedImage(s, rect, tint, 0.0f);
        return;
    }
    // The loops run past the top and right edges with whole tiles, and this clip cuts them off.
    // The PopClip at the end must stay paired with it.
    PushClip(rect);
    Tint(s.texture, tint);
    const SDL_Rect src = SourceRect(*s.info);
    const float bottom = rect.y + rect.h;
    // Rows are laid from the bottom up, so a partial row ends up at the top. With height 100 and
    // tiles of 30, tops fall at 70, 40, 10 and -20, and the last shows 10 pixels.
    for (float y1 = bottom; y1 > rect.y; y1 -= th) {
        for (float x0 = rect.x; x0 < rect.x + rect.w; x0 += tw) {
            // Whole-pixel edges, so neighbouring tiles neither overlap nor leave a seam.
            const float left = std::round(x0);
            const float top = std::round(y1 - th);
            const SDL_FRect dst{left, top, std::round(x0 + tw) - left, std::round(y1) - top};
            SDL_RenderCopyF(Queue(), s.texture, &src, &dst);
        }
    }
    PopClip();
}

// Cuts art and rectangle into three by three pieces: corners keep their scaled size, edges stretch
// one way and the middle both ways. The tint is unnamed because DrawResolvedImage has already set
// it on the texture.
void Painter::DrawSliced(const Resolved& s, const RectF& rect, const Color, const float sliceScale) {
    const SpriteInfo& i = *s.info;
    // Borders shrink together when the rectangle is smaller than they are.
    float l = static_cast<float>(i.borderLeft) * sliceScale;
    float r = static_cast<float>(i.borderRight) * sliceScale;
    float t = static_cast<float>(i.borderTop) * sliceScale;
    float b = static_cast<float>(i.borderBottom) * sliceScale;
    // Two borders of 20 in a rectangle 30 wide get k = 0.75 and become 15 each, leaving no middle.
    // The second test keeps the division away from zero.
    if (l + r > rect.w && l + r > 0) {
        const float k = rect.w / (l + r);
        l *= k;
        r *= k;
    }
    if (t + b > rect.h && t + b > 0) {
        const float k = rect.h / (t + b);
        t *= k;
        b *= k;
    }
    // Four cut lines bound three bands: art at x = 100, 48 wide with borders of 16, is cut at 100,
    // 116, 132 and 148.
    const std::array<int, 4> sx{i.x, i.x + i.borderLeft, i.x + i.w - i.borderRight, i.x + i.w};
    const std::array<int, 4> sy{i.y, i.y + i.borderTop, i.y + i.h - i.borderBottom, i.y + i.h};
    // Whole-pixel seams, so neighbouring pieces neither overlap nor leave a gap row between them.
    const auto snap = [](const float v) { return std::round(v); };
    const std::array<float, 4> dx{snap(rect.x), snap(rect.x + l), snap(rect.x + rect.w - r), snap(rect.x + rect.w)};
    const std::array<float, 4> dy{snap(rect.y), snap(rect.y + t), snap(rect.y + rect.h - b), snap(rect.y + rect.h)};
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t col = 0; col < 3; ++col) {
            const SDL_Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            const SDL_FRect dst{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            // Bands vanish when a border is 0 or the borders use up the rectangle; such pieces are
            // left out.
            if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
            SDL_RenderCopyF(Queue(), s.texture, &src, &dst);
        }
    }
}

void Painter::DrawFilledImage(const std::string_view name, const RectF& rect, const Color tint, const Fill& fill) {
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    if (rect.Empty() || tint.a == 0 || amount <= 0.0f) return;
    if (amount >= 1.0f) {
        DrawImage(name, rect, tint);
        return;
    }
    const Resolved s = name.empty() ? Resolved{} : Resolve(name);
    DrawResolvedFill(s, rect, tint, fill, name.empty() ? tint : StandInColour(name) * tint);
}

bool Painter::DrawFilledImage(const Picture& picture, const RectF& rect, const Color tint, const Fill& fill) {
    SpriteInfo scratch;
    const Resolved s = Resolve(picture, scratch);
    if (s.texture == nullptr) return false;
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    // The picture was usable though nothing shows, so the answer is still true and the caller
    // needs no substitute.
    if (rect.Empty() || tint.a == 0 || amount <= 0.0f) return true;
    if (amount >= 1.0f) {
        DrawResolvedImage(s, rect, tint, 0.0f);
    } else {
        DrawResolvedFill(s, rect, tint, fill, tint);
    }
    return true;
}

void Painter::DrawResolvedFill(const Resolved& s, const RectF& rect, const Color tint, const Fill& fill, const Color flat) {
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    if (fill.method != FillMethod::Horizontal && fill.method != FillMethod::Vertical) {
        DrawRadial(s, rect, s.texture != nullptr ? tint : flat, fill);
        return;
    }
    // Linear fills show a part of the image: cut the destination and, when there is art, the source.
    RectF dst = rect;
    // Without art the source is all zeros; the sums below leave it so, and the flat branch returns
    // before it would be used.
    SDL_Rect src = s.info != nullptr ? SourceRect(*s.info) : SDL_Rect{0, 0, 0, 0};
    if (fill.method == FillMethod::Horizontal) {
        dst.w = rect.w * amount;
        const int srcW = static_cast<int>(std::lround(static_cast<float>(src.w) * amount));
        // Origin 1 fills from the right, so the right part of both is kept. At 0.25, a rectangle
        // 200 wide at 0 shows 150 to 200, and art 64 wide gives its last 16 columns.
        if (fill.origin == 1) {
            dst.x = rect.x + rect.w - dst.w;
            src.x += src.w - srcW;
        }
        src.w = srcW;
    } else {
        dst.h = rect.h * amount;
        const int srcH = static_cast<int>(std::lround(static_cast<float>(src.h) * amount));
        if (fill.origin == 0) {  // from the bottom
            dst.y = rect.y + rect.h - dst.h;
            src.y += src.h - srcH;
        }
        src.h = srcH;
    }
    if (s.texture == nullptr) {
        FillRect(dst, flat);
        return;
    }
    // A small amount can round the source to nothing: 64 columns at 0.005 make 0.32, so 0.
    if (src.w <= 0 || src.h <= 0) return;
    Tint(s.texture, tint);
    const SDL_FRect d = ToSdl(dst);
    SDL_RenderCopyF(Queue(), s.texture, &src, &d);
}

void Painter::DrawRadial(const Resolved& s, const RectF& rect, const Color tint, const Fill& fill) {
    // A fan of triangles from the centre; every corner inside the sweep is a vertex, so each triangle's
    // outer edge lies along one side of the rectangle and the fan covers exactly the filled part.
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    // The origin indexes tables of four entries, so it has to stay within 0 to 3.
    const int origin = std::clamp(fill.origin, 0, 3);
    // Screen angles: 0 points right, growing clockwise (y is down). Each method turns about its own
    // centre: the middle (360), the middle of the origin's edge (180) or the origin's corner (90).
    float cx = rect.x + rect.w * 0.5f;
    float cy = rect.y + rect.h * 0.5f;
    float start = 0;
    float span = 360.0f;
    if (fill.method == FillMethod::Radial360) {
        static constexpr std::array<float, 4> kStart{90.0f, 0.0f, 270.0f, 180.0f};  // bottom, right, top, left
        start = kStart[static_cast<std::size_t>(origin)];
    } else if (fill.method == FillMethod::Radial180) {
        span = 180.0f;  // origins: bottom, left, top, right
        static constexpr std::array<PointF, 4> kCentre{{{0.5f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.0f}, {1.0f, 0.5f}}};
        cx = rect.x + rect.w * kCentre[static_cast<std::size_t>(origin)].x;
        cy = rect.y + rect.h * kCentre[static_cast<std::size_t>(origin)].y;
        // From the bottom edge (origin 0), a clockwise fill starts at 180, pointing left, and
        // passes up through 270 to 360. The other direction starts at 360 and runs back over the
        // same half.
        start = 180.0f + 90.0f * static_cast<float>(origin) + (fill.clockwise ? 0.0f : 180.0f);
    } else {
        span = 90.0f;  // origins: bottom-left, top-left, top-right, bottom-right
        static constexpr std::array<PointF, 4> kCorner{{{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}}};
        cx = rect.x + rect.w * kCorner[static_cast<std::size_t>(origin)].x;
        cy = rect.y + rect.h * kCorner[static_cast<std::size_t>(origin)].y;
        // From the bottom-left corner, clockwise goes from 270 (up) to 360 (right); anticlockwise
        // starts at 360 and returns to 270.
        start = 270.0f + 90.0f * static_cast<float>(origin) + (fill.clockwise ? 0.0f : 90.0f);
    }
    const float sweep = span * amount * (fill.clockwise ? 1.0f : -1.0f);
    const float pi = std::numbers::pi_v<float>;

    std::vector<float> angles{start, start + sweep};
    const float lo = std::min(start, start + sweep);
    const float hi = std::max(start, start + sweep);
    for (const PointF corner : {PointF{rect.x, rect.y}, PointF{rect.x + rect.w, rect.y}, PointF{rect.x, rect.y + rect.h},
                                PointF{rect.x + rect.w, rect.y + rect.h}}) {
        // In a corner fill one corner is the centre itself, and it has no direction from there.
        if (std::fabs(corner.x - cx) < 1e-3f && std::fabs(corner.y - cy) < 1e-3f) continue;
        const float angle = std::atan2(corner.y - cy, corner.x - cx) * 180.0f / pi;
        // atan2 answers within -180 to 180, but a sweep may lie a turn away from that, so whole
        // turns are added. For a sweep from 270 to 450, a corner at 45 is found as 405.
        for (float a = angle - 720.0f; a <= hi; a += 360.0f) {
            if (a > lo && a < hi) angles.push_back(a);
        }
    }
    // Neighbours in this list become triangles, so the corners must fall into order between the
    // two ends. An anticlockwise sweep is drawn in rising order too and covers the same area.
    std::sort(angles.begin(), angles.end());

    // Where a ray from the centre leaves the rectangle.
    const auto boundary = [&](const float degrees) {
        const float rad = degrees * pi / 180.0f;
        const float c = std::cos(rad);
        const float sn = std::sin(rad);
        // Each side the ray faces gives a distance, and the nearest one counts. From the middle of
        // a 100x50 rectangle at 45 degrees, the sides lie 70.7 and 35.4 away, so the ray leaves 25
        // right and 25 down. The small limits avoid dividing by a cosine or sine near zero.
        float t = 1e9f;
        if (c > 1e-6f) t = std::min(t, (rect.x + rect.w - cx) / c);
        if (c < -1e-6f) t = std::min(t, (rect.x - cx) / c);
        if (sn > 1e-6f) t = std::min(t, (rect.y + rect.h - cy) / sn);
        if (sn < -1e-6f) t = std::min(t, (rect.y - cy) / sn);
        t = std::max(t, 0.0f);
        return SDL_FPoint{cx + c * t, cy + sn * t};
    };
    const SDL_Color colour{tint.r, tint.g, tint.b, tint.a};
    float u0 = 0, v0 = 0, uw = 1, vh = 1;
    if (s.texture != nullptr) {
        int tw = 0, th = 0;
        SDL_QueryTexture(s.texture, nullptr, nullptr, &tw, &th);
        // Texture coordinates are fractions of the whole atlas: a sprite at x = 128, 64 wide, in
        // an atlas 512 wide has u0 = 0.25 and uw = 0.125.
        u0 = static_cast<float>(s.info->x) / static_cast<float>(tw);
        v0 = static_cast<float>(s.info->y) / static_cast<float>(th);
        uw = static_cast<float>(s.info->w) / static_cast<float>(tw);
        vh = static_cast<float>(s.info->h) / static_cast<float>(th);
        // The tint travels in the vertices' colour here, so the modulation an earlier draw left on
        // the texture is set back to neutral.
        SDL_SetTextureColorMod(s.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(s.texture, 255);
    }
    // SDL refuses a whole batch whose texture coordinates stray outside 0..1 by a rounding error.
    const auto vertex = [&](const SDL_FPoint p) {
        const float fx = std::clamp((p.x - rect.x) / rect.w, 0.0f, 1.0f);
        const float fy = std::clamp((p.y - rect.y) / rect.h, 0.0f, 1.0f);
        return SDL_Vertex{p, colour, {std::clamp(u0 + fx * uw, 0.0f, 1.0f), std::clamp(v0 + fy * vh, 0.0f, 1.0f)}};
    };
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(angles.size() * 3);
    const SDL_Vertex centre = vertex({cx, cy});
    // Each pair of neighbouring angles makes one triangle with the centre: five angles make four
    // triangles and twelve vertices.
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        vertices.push_back(centre);
        vertices.push_back(vertex(boundary(angles[i])));
        vertices.push_back(vertex(boundary(angles[i + 1])));
    }
    SDL_RenderGeometry(Queue(), s.texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

void Painter::DrawText(const std::string_view text, const RectF& box, const TextStyle& style) {
    if (text.empty() || style.colour.a == 0) return;
    DrawRuns(style.rich ? ParseRichText(text) : PlainText(text), box, style);
}

void Painter::DrawRuns(const std::vector<TextRun>& runs, const RectF& box, const TextStyle& style) {
    if (runs.empty() || style.colour.a == 0) return;
    for (const TextPiece& piece : LayoutText(*_text, runs, style, box)) {
        const TextCache::Picture* const picture = _text->Get(piece.face, piece.px, piece.italic, piece.text);
        if (picture == nullptr) continue;
        // One cached picture can serve texts of different colours, because the colour is applied
        // when drawing.
        Tint(picture->texture, piece.colour);
        // The picture's own size is used, not the piece's rectangle, so the letters are copied
        // without scaling.
        const SDL_FRect dst{piece.rect.x, piece.rect.y, static_cast<float>(picture->w), static_cast<float>(picture->h)};
        SDL_RenderCopyF(Queue(), picture->texture, nullptr, &dst);
    }
}

void Painter::PushClip(const RectF& rect) {
    // A nested clip can only narrow the one around it: 50 to 150 inside 0 to 100 leaves 50 to 100.
    _clips.push_back(_clips.empty() ? rect : _clips.back().Intersect(rect));
    ApplyClip();
}

// Popping an empty stack does no harm. SDL is then given the enclosing clip again, or none.
void Painter::PopClip() {
    if (!_clips.empty()) _clips.pop_back();
    ApplyClip();
}

void Painter::ApplyClip() {
    if (_clips.empty()) {
        SDL_RenderSetClipRect(_surface.Renderer(), nullptr);
        return;
    }
    const RectF& c = _clips.back();
    // Rounding outwards keeps pixels the clip covers in part: 10.4 to 20.2 becomes 10 to 21.
    const int x0 = static_cast<int>(std::floor(c.x));
    const int y0 = static_cast<int>(std::floor(c.y));
    const int x1 = static_cast<int>(std::ceil(c.x + c.w));
    const int y1 = static_cast<int>(std::ceil(c.y + c.h));
    // SDL treats an empty clip rectangle as "no clip"; a clip of nothing must hide everything.
    const SDL_Rect r = x1 > x0 && y1 > y0 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(_surface.Renderer(), &r);
}

void Painter::EndFrame() {
    _text->EndFrame();
    _pictures->EndFrame();
    // Ending the frame may free picture surfaces, so their scaled copies are forgotten before the
    // CPU cache closes its own frame.
    for (const void* freed : _pictures->TakeFreedSurfaces()) _cpuSprites->Forget(freed);
    _cpuSprites->EndFrame();
    // A clip pushed without a matching pop would go on cutting the next frame, so it is reported
    // and removed here.
    if (!_clips.empty()) {
        log::Warning("### Draw ### {} clip(s) left pushed at the end of a frame", _clips.size());
        _clips.clear();
        ApplyClip();
    }
}

}  // namespace sa::render
