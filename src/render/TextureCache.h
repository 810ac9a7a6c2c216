#pragma once
// The pictures held in memory (a profile picture, a preview sheet's pages) as one renderer draws
// them: each converted once into a surface for the CPU path and a texture for SDL, and again when its
// version changes. Keyed by the picture itself; a picture no one holds any more is dropped.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/Geometry.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace sa {
class Texture2D;
}

namespace sa::render {

class TextureCache {
public:
    struct Upload {
        SDL_Surface* surface = nullptr;  // ARGB8888, the picture's size
        SDL_Texture* texture = nullptr;
    };

    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The upload of `picture` as it is now; nullptr for none, an empty or a destroyed picture.
    const Upload* Get(const std::shared_ptr<const Texture2D>& picture);
    // The same picture seen through a round window: only the ellipse inside `cut` (pixels from its
    // top-left) shows, its edge smoothed over a pixel. A profile picture in a round frame.
    const Upload* GetRound(const std::shared_ptr<const Texture2D>& picture, const RectF& cut);
    // Frees uploads of pictures no longer held, or not drawn for a while.
    void EndFrame();
    std::size_t Count() const { return _entries.size(); }
    // Surfaces freed since the last call (the CPU sprite cache keys on them).
    std::vector<const void*> TakeFreedSurfaces();

private:
    struct Entry {
        std::weak_ptr<const Texture2D> picture;
        std::uint64_t version = 0;
        std::uint64_t lastUsed = 0;
        RectF round{};  // the round window's cut; empty: the whole picture shows
        Upload upload;
    };
    using Entries = std::unordered_map<const Texture2D*, Entry>;
    void Free(Entry& e);
    bool Fill(Entry& e, const Texture2D& picture);
    const Upload* Lookup(Entries& entries, const std::shared_ptr<const Texture2D>& picture, const RectF& round);
    void Expire(Entries& entries);

    SDL_Renderer* _renderer;
    Entries _entries;
    Entries _roundEntries;
    std::vector<const void*> _freed;
    std::uint64_t _frame = 0;
};

}  // namespace sa::render
