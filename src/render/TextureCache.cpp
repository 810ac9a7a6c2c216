/*
 * Copies pictures into SDL surfaces and, given a renderer, textures, and keeps them until the
 * picture changes, dies or goes undrawn. Get() and GetRound() share Lookup() but use separate
 * maps, so one picture can be held both whole and cut round. Lookup() has Fill() rebuild an entry
 * that no longer matches, and EndFrame() advances the frame count and expires old ones. Addresses
 * of freed surfaces collect until TakeFreedSurfaces() is called.
 */
#include "render/TextureCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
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
    for (auto& [key, e] : _roundEntries) Free(e);
}

namespace {

// How much of the pixel at (x, y) lies inside the ellipse filling `cut`: 1 inside, 0 outside, a
// one-pixel ramp across its edge.
float RoundCoverage(const RectF& cut, const int x, const int y) {
    const float rx = cut.w * 0.5f;
    const float ry = cut.h * 0.5f;
    if (rx <= 0.0f || ry <= 0.0f) return 0.0f;
    // The half pixel samples the pixel's centre.
    const float dx = (static_cast<float>(x) + 0.5f - (cut.x + rx)) / rx;
    const float dy = (static_cast<float>(y) + 0.5f - (cut.y + ry)) / ry;
    const float d = std::sqrt(dx * dx + dy * dy);  // 1 on the edge
    // Turns the relative distance back into pixels. With both radii 10, d = 1.02 is 0.2 px outside
    // and gives a coverage of 0.3; a centre exactly on the edge gives 0.5.
    const float pixelsOut = (d - 1.0f) * std::min(rx, ry);
    return std::clamp(0.5f - pixelsOut, 0.0f, 1.0f);
}

}  // namespace

// The address is noted because a later surface may be allocated at the same place, and anything
// keyed by it would then be stale. It serves for comparison only, as the surface is gone.
void TextureCache::Free(Entry& e) {
    if (e.upload.texture != nullptr) SDL_DestroyTexture(e.upload.texture);
    if (e.upload.surface != nullptr) {
        _freed.push_back(e.upload.surface);
        SDL_FreeSurface(e.upload.surface);
    }
    e.upload = {};
}

// Needs e.round set beforehand, since an empty window means no cut. A missing renderer or failed
// texture still counts as success, leaving the surface alone to draw from; only a failed surface
// returns false.
bool TextureCache::Fill(Entry& e, const Texture2D& picture) {
    Free(e);
    const int w = picture.Width();
    const int h = picture.Height();
    SDL_Surface* const surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return false;
    const std::uint8_t* src = picture.Pixels().data();
    for (int y = 0; y < h; ++y) {
        // Rows are found by pitch, as SDL may pad them beyond w * 4 bytes.
        auto* const row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x, src += 4) {
            Uint32 alpha = src[3];
            if (!e.round.Empty()) alpha = static_cast<Uint32>(std::lround(static_cast<float>(alpha) * RoundCoverage(e.round, x, y)));
            // Source bytes are R, G, B, A: opaque red 255, 0, 0, 255 becomes 0xFFFF0000. The cut
            // scales alpha only, so colours stay unpremultiplied.
            row[x] = (alpha << 24) | (Uint32{src[0]} << 16) | (Uint32{src[1]} << 8) | Uint32{src[2]};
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
    return Lookup(_entries, picture, RectF{});
}

// One cut is kept per picture; asking for another window rebuilds the entry and frees the earlier
// surface.
const TextureCache::Upload* TextureCache::GetRound(const std::shared_ptr<const Texture2D>& picture, const RectF& cut) {
    if (cut.Empty()) return nullptr;
    return Lookup(_roundEntries, picture, cut);
}

const TextureCache::Upload* TextureCache::Lookup(Entries& entries, const std::shared_ptr<const Texture2D>& picture,
                                                 const RectF& round) {
    if (!picture || picture->IsDestroyed() || picture->IsEmpty()) return nullptr;
    // Fill() reads four bytes per pixel without checking bounds, so the size must match exactly: 2
    // x 3 pixels need 24 bytes.
    const std::size_t expected = static_cast<std::size_t>(picture->Width()) * static_cast<std::size_t>(picture->Height()) * 4;
    if (picture->Pixels().size() != expected) return nullptr;
    // A miss inserts an empty entry, whose null surface makes the test below fill it.
    Entry& e = entries[picture.get()];
    // A different picture at a freed one's address is a new picture, whatever its version says.
    const bool same = e.picture.lock() == picture;
    const bool sameWindow = e.round.x == round.x && e.round.y == round.y && e.round.w == round.w && e.round.h == round.h;
    if (!same || !sameWindow || e.version != picture->Version() || e.upload.surface == nullptr) {
        e.picture = picture;
        e.round = round;
        if (!Fill(e, *picture)) {
            // Fill() has already freed the old upload, so erasing the entry leaks nothing.
            entries.erase(picture.get());
            return nullptr;
        }
    }
    e.lastUsed = _frame;
    return &e.upload;
}

void TextureCache::EndFrame() {
    ++_frame;
    Expire(_entries);
    Expire(_roundEntries);
}

void TextureCache::Expire(Entries& entries) {
    for (auto it = entries.begin(); it != entries.end();) {
        Entry& e = it->second;
        // A picture last used in frame 100 goes when the count reaches 401.
        if (e.picture.expired() || e.lastUsed + kIdleFrames < _frame) {
            Free(e);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

// Leaves the list empty, so each freed surface is reported once.
std::vector<const void*> TextureCache::TakeFreedSurfaces() { return std::exchange(_freed, {}); }

}  // namespace sa::render
