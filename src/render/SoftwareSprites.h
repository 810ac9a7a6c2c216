#pragma once
// The CPU renderer's fast path for scene sprites: each sprite is resampled once per drawn size and
// (coarse) angle into a premultiplied bitmap, then blended onto the target with a tight loop. Scaling
// and turning through SDL's CPU renderer costs far more per sprite than a frame can afford.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/Geometry.h"

struct SDL_Surface;

namespace sa::render {

// A premultiplied ARGB picture with the point that lands on the draw position.
struct Bitmap {
    int w = 0;
    int h = 0;
    float anchorX = 0;  // pixels from the left
    float anchorY = 0;  // pixels from the top
    std::vector<std::uint32_t> pixels;
    // Per row, the first and one-past-last column that is not fully transparent (empty rows: 0, 0),
    // so blending skips the clear margins of round and turned pictures.
    std::vector<std::pair<int, int>> spans;
    bool opaque = false;  // every pixel fully opaque: rows are plain copies
};

// Fills a bitmap's spans and opaque flag from its pixels.
void MeasureBitmap(Bitmap& bitmap);

// Resamples `src` (a rectangle of an ARGB8888 surface) to `outW` x `outH`, turned clockwise by
// `angleDegrees` about the point (pivotX, pivotY) of the scaled picture (fractions, y from the top).
Bitmap TransformSprite(const SDL_Surface* src, int sx, int sy, int sw, int sh, int outW, int outH, float angleDegrees,
                       float pivotX, float pivotY, bool flipX = false, bool flipY = false);

// Blends `bitmap` onto an ARGB8888 surface with its anchor at (x, y), multiplied by `tint`, inside `clip`.
void BlendBitmap(SDL_Surface* target, const Bitmap& bitmap, int x, int y, Color tint, const RectF& clip);

class SoftwareSpriteCache {
public:
    // How many distinct turns a sprite is drawn at (about 5.6 degrees apart).
    static constexpr int kAngleSteps = 64;

    // The bitmap for one source rectangle at one size and angle, made on first use.
    const Bitmap& Get(const SDL_Surface* src, int sx, int sy, int sw, int sh, int outW, int outH, float angleDegrees,
                      float pivotX, float pivotY, bool flipX = false, bool flipY = false);
    // Drops the least recently used bitmaps once the cache holds more than its budget.
    void EndFrame();
    void Clear() { _entries.clear(); }
    // Drops every bitmap made from `src` (a surface about to be freed or refilled).
    void Forget(const void* src);
    std::size_t Count() const { return _entries.size(); }

private:
    struct Key {
        const void* src;
        int sx, sy, sw, sh, outW, outH, step;
        bool flipX, flipY;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Bitmap bitmap;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<Key, std::unique_ptr<Entry>, KeyHash> _entries;
    std::size_t _bytes = 0;
    std::uint64_t _frame = 0;
};

}  // namespace sa::render
