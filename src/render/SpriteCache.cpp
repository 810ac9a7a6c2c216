/*
 * Uploads the asset library's decoded atlas images as renderer textures, on demand. Atlas() keeps
 * one slot per index and compares version numbers, so a repeated call is a cheap lookup and a
 * changed image is uploaded afresh. The destructor destroys the remaining textures, so the
 * renderer has to outlive this object.
 */
#include "render/SpriteCache.h"

#include <SDL.h>

#include "core/Log.h"
#include "render/AssetLibrary.h"
#include "render/SdlRuntime.h"

namespace sa::render {

SpriteCache::SpriteCache(SDL_Renderer* const renderer, AssetLibrary& assets) : _renderer(renderer), _assets(assets) {}

SpriteCache::~SpriteCache() {
    for (const Slot& s : _slots) {
        if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
    }
}

SDL_Texture* SpriteCache::Atlas(const int index) {
    if (index < 0) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (_slots.size() <= i) _slots.resize(i + 1);
    Slot& slot = _slots[i];
    const int version = _assets.AtlasVersion(index);
    if (slot.version == version) return slot.texture;
    if (slot.texture != nullptr) SDL_DestroyTexture(slot.texture);
    slot.texture = nullptr;
    SDL_Surface* const image = _assets.Atlas(index);
    // Stored before the null checks below, so an atlas that failed is not tried again until its
    // version moves.
    slot.version = _assets.AtlasVersion(index);
    if (image == nullptr) return nullptr;
    slot.texture = SDL_CreateTextureFromSurface(_renderer, image);
    if (slot.texture == nullptr) {
        log::Error("!!! Sprites ERROR !!! atlas texture failed: {}", SdlError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(slot.texture, SDL_ScaleModeLinear);
    return slot.texture;
}

}  // namespace sa::render
