#pragma once
// Draws on one surface: flat shapes, sprites from the baked atlases or pictures held in memory (flat stand-ins when a sprite is
// missing), nine-sliced panels, filled bars and dials, and text. Keeps that surface's textures; one
// painter per surface, main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "render/AssetLibrary.h"
#include "render/Geometry.h"
#include "render/RenderSurface.h"
#include "render/RichText.h"
#include "render/TextLayout.h"

struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Surface;

namespace sa {
class Texture2D;
}

namespace sa::render {

class TextCache;
class TextureCache;
class SpriteCache;
class SoftwareSpriteCache;

// How a filled image uncovers itself as its amount goes from 0 to 1.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Where the fill starts: Horizontal 0 left / 1 right; Vertical 0 bottom / 1 top; Radial90 turns about
// a corner, 0 bottom-left / 1 top-left / 2 top-right / 3 bottom-right; Radial180 about an edge's
// middle, 0 bottom / 1 left / 2 top / 3 right; Radial360 about the centre, 0 bottom / 1 right / 2 top /
// 3 left.
struct Fill {
    FillMethod method = FillMethod::Horizontal;
    float amount = 1.0f;
    int origin = 0;
    bool clockwise = true;
};

// A picture held in memory (a profile picture, a preview sheet's page) cut to `source`, in its pixels
// from the top-left (empty: the whole picture), with its pivot as a fraction of that cut (y from the top).
struct Picture {
    std::shared_ptr<const Texture2D> texture;
    RectF source{};
    PointF pivot{0.5f, 0.5f};
    bool round = false;  // only the ellipse inside the cut shows (a picture in a round frame)
};

class Painter {
public:
    Painter(RenderSurface& surface, AssetLibrary& assets);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    RenderSurface& Surface() const { return _surface; }
    AssetLibrary& Assets() const { return _assets; }
    PixelSize Size() const { return _surface.Size(); }
    void Clear(Color c);

    void FillRect(const RectF& rect, Color c);
    void FillRoundedRect(const RectF& rect, float radius, Color c);
    void FillCircle(PointF centre, float radius, Color c);

    // A scene sprite: `size` is its whole drawn size in pixels, its pivot lands on `at`, and it is turned
    // clockwise on screen by `angleDegrees` about the pivot. A negative width or height mirrors it
    // about its pivot. A missing sprite draws as a flat disc.
    void DrawSprite(std::string_view name, PointF at, PointF size, float angleDegrees, Color tint);
    // A UI image stretched into `rect`, nine-sliced when its sprite has borders and `sliceScale` is
    // above 0 (borders scaled by it). No name draws a plain rectangle of the tint; a missing sprite a
    // rounded one.
    void DrawImage(std::string_view name, const RectF& rect, Color tint, float sliceScale = 1.0f);
    // A UI image turned clockwise on screen by `angleDegrees` about `pivot`, a fraction of `rect` from
    // its top-left (the wheel, a spinner). A missing sprite draws its unturned stand-in.
    void DrawTurnedImage(std::string_view name, const RectF& rect, PointF pivot, float angleDegrees, Color tint);
    // Only the filled part of an image (bars, dials, the boost button).
    void DrawFilledImage(std::string_view name, const RectF& rect, Color tint, const Fill& fill);
    // A UI image repeated at `tileScale` times its own size from the rectangle's bottom-left corner, the
    // last row and column cut at the edges.
    void DrawTiledImage(std::string_view name, const RectF& rect, Color tint, float tileScale);
    // The same for pictures held in memory; false (nothing drawn) when the picture is none, empty or
    // destroyed, so the caller may fall back to a named sprite.
    bool DrawSprite(const Picture& picture, PointF at, PointF size, float angleDegrees, Color tint);
    bool DrawImage(const Picture& picture, const RectF& rect, Color tint);
    bool DrawFilledImage(const Picture& picture, const RectF& rect, Color tint, const Fill& fill);
    bool DrawTiledImage(const Picture& picture, const RectF& rect, Color tint, float tileScale);
    // The pixel size of the picture's cut (0, 0 when it cannot be drawn).
    PointF PictureSize(const Picture& picture) const;

    void DrawText(std::string_view text, const RectF& box, const TextStyle& style);
    // Text already split into styled runs (a label's own runs).
    void DrawRuns(const std::vector<TextRun>& runs, const RectF& box, const TextStyle& style);
    TextCache& Text() { return *_text; }

    // Clipping nests: each push keeps only the overlap with the clip before it.
    void PushClip(const RectF& rect);
    void PopClip();
    // Housekeeping once per drawn frame (drops text pictures not used for a while).
    void EndFrame();

private:
    struct Resolved {
        SDL_Texture* texture = nullptr;
        const SpriteInfo* info = nullptr;
        SDL_Surface* surface = nullptr;  // the same pixels for the CPU path
    };
    Resolved Resolve(std::string_view name);
    // A picture as a sprite described by `scratch`, which must outlive the result.
    Resolved Resolve(const Picture& picture, SpriteInfo& scratch);
    void DrawResolvedSprite(const Resolved& s, PointF at, PointF signedSize, float angleDegrees, Color tint);
    void DrawResolvedImage(const Resolved& s, const RectF& rect, Color tint, float sliceScale);
    void DrawResolvedFill(const Resolved& s, const RectF& rect, Color tint, const Fill& fill, Color flat);
    void DrawUiTiles(const Resolved& s, const RectF& rect, Color tint, float tileScale);
    void ApplyClip();
    // The renderer, noting that SDL now holds queued drawing that must land before any CPU drawing.
    SDL_Renderer* Queue();
    // Whether the sprite was drawn by the CPU path (an offscreen surface); false leaves it to SDL.
    bool DrawSpriteOnCpu(SDL_Surface* source, int sx, int sy, int sw, int sh, float pivotX, float pivotYFromTop,
                         PointF at, PointF size, float angleDegrees, Color tint, bool flipX = false, bool flipY = false);
    void DrawSliced(const Resolved& s, const RectF& rect, Color tint, float sliceScale);
    void DrawRadial(const Resolved& s, const RectF& rect, Color tint, const Fill& fill);
    void DrawTiled(const Resolved& s, const RectF& rect, Color tint);

    RenderSurface& _surface;
    AssetLibrary& _assets;
    std::unique_ptr<TextCache> _text;
    std::unique_ptr<SpriteCache> _sprites;
    std::unique_ptr<SoftwareSpriteCache> _cpuSprites;
    std::unique_ptr<TextureCache> _pictures;
    SDL_Surface* _discImage = nullptr;  // white anti-aliased disc: circles and rounded corners
    SDL_Texture* _disc = nullptr;
    bool _queued = false;
    std::vector<RectF> _clips;
};

// A steady, friendly colour for a name, used for flat stand-ins of missing art.
Color StandInColour(std::string_view name);

}  // namespace sa::render
