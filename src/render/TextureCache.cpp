#include "render/TextureCache.h"

#include <SDL.h>

#include <utility>

#include "platform/image.h"

namespace sa::render {

namespace {
// Pictures not drawn for this many frames give their memory back.
constexpr std::uint64_t kIdleFrames = 300;
}  // namespace

TextureCache::TextureCache(SDL_Renderer* const renderer) : _renderer(renderer) {}

TextureCache::~TextureCache() {
    for (auto& [key, e] : _entries) Free(e);
}

void TextureCache::Free(Entry& e) {
    if (e.upload.texture != nullptr) SDL_DestroyTexture(e.upload.texture);
    if (e.upload.surface != nullptr) {
        _freed.push_back(e.upload.surface);
        SDL_FreeSurface(e.upload.surface);
    }
    e.upload = {};
}

bool TextureCache::Fill(Entry& e, const Texture2D& picture) {
    Free(e);
    const int w = picture.Width();
    const int h = picture.Height();
    SDL_Surface* const surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return false;
    const std::uint8_t* src = picture.Pixels().data();
    for (int y = 0; y < h; ++y) {
        auto* const row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x, src += 4) {
            row[x] = (Uint32{src[3]} << 24) | (Uint32{src[0]} << 16) | (Uint32{src[1]} << 8) | Uint32{src[2]};
        }
    }
    e.upload.surface = surface;
    if (_renderer != nullptr) {
        e.upload.texture = SDL_CreateTextureFromSurface(_renderer, surface);
        if (e.upload.texture != nullptr) {
            SDL_SetTextureBlendMode(e.upload.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.upload.texture, SDL_ScaleModeLinear);
        }
    }
    e.version = picture.Version();
    return true;
}

const TextureCache::Upload* TextureCache::Get(const std::shared_ptr<const Texture2D>& picture) {
    if (!picture || picture->IsDestroyed() || picture->IsEmpty()) return nullptr;
    const std::size_t expected = static_cast<std::size_t>(picture->Width()) * static_cast<std::size_t>(picture->Height()) * 4;
    if (picture->Pixels().size() != expected) return nullptr;
    Entry& e = _entries[picture.get()];
    // A different picture at a freed one's address is a new picture, whatever its version says.
    const bool same = e.picture.lock() == picture;
    if (!same || e.version != picture->Version() || e.upload.surface == nullptr) {
        e.picture = picture;
        if (!Fill(e, *picture)) {
            _entries.erase(picture.get());
            return nullptr;
        }
    }
    e.lastUsed = _frame;
    return &e.upload;
}

void TextureCache::EndFrame() {
    ++_frame;
    for (auto it = _entries.begin(); it != _entries.end();) {
        Entry& e = it->second;
        if (e.picture.expired() || e.lastUsed + kIdleFrames < _frame) {
            Free(e);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<const void*> TextureCache::TakeFreedSurfaces() { return std::exchange(_freed, {}); }

}  // namespace sa::render
