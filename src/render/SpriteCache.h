#pragma once
// The atlas textures of one renderer, made from the shared decoded atlas images on first use and
// remade when the library replaces an image.
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace sa::render {

class AssetLibrary;

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, AssetLibrary& assets);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The texture of atlas `index`, or nullptr when its image cannot be had.
    SDL_Texture* Atlas(int index);

private:
    struct Slot {
        SDL_Texture* texture = nullptr;
        int version = -1;  // the library's version the texture was made from; -1 never tried
    };
    SDL_Renderer* _renderer;
    AssetLibrary& _assets;
    std::vector<Slot> _slots;
};

}  // namespace sa::render
