#pragma once
// Fonts by face and pixel size, and the pictures of strings drawn with them, kept for one renderer.
// Strings are drawn once in white and tinted at draw time, so a label that changes colour costs
// nothing; pictures unused for a while are dropped at the end of a frame.
#include <memory>
#include <string_view>

#include "render/AssetLibrary.h"
#include "render/Geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sa::render {

struct FontMetrics {
    int ascent = 0;
    int descent = 0;   // positive, below the baseline
    int lineSkip = 0;
};

class TextCache {
public:
    struct Picture {
        SDL_Texture* texture = nullptr;
        int w = 0;
        int h = 0;
    };

    TextCache(SDL_Renderer* renderer, const AssetLibrary& assets);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Width and height of a string in pixels; zero without a usable font.
    PixelSize Measure(FontFace face, int px, bool italic, std::string_view text);
    FontMetrics Metrics(FontFace face, int px);
    // The white picture of a string, or nullptr (empty text, no font).
    const Picture* Get(FontFace face, int px, bool italic, std::string_view text);
    // Drops pictures not used in the last few hundred frames.
    void EndFrame();
    std::size_t CachedCount() const;

    static constexpr int kMinPx = 4;
    static constexpr int kMaxPx = 400;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace sa::render
