/*
 * Opens fonts and renders strings to textures with SDL_ttf, keeping both for reuse. Measure(),
 * Metrics() and Get() share Impl::Font(), which opens a face at a given size once. Get() finds a
 * string's picture by a composed key, renders it on a miss and stamps it with the current frame
 * number. EndFrame() advances that number and evicts by age, so it belongs at the end of every
 * frame.
 */
#include "render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <list>
#include <map>
#include <string>
#include <unordered_map>

#include "core/Log.h"

namespace sa::render {

namespace {

// Counted in EndFrame() calls: about five seconds at 60 frames a second.
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::size_t kMaxPictures = 2048;

// The text comes last, behind a separator, so it cannot run into the size: regular, upright "7up"
// at 24 px becomes "RN24|7up".
std::string PictureKey(const FontFace face, const int px, const bool italic, const std::string_view text) {
    std::string key;
    key.reserve(text.size() + 8);
    key.push_back(face == FontFace::Bold ? 'B' : 'R');
    key.push_back(italic ? 'I' : 'N');
    key.append(std::to_string(px));
    key.push_back('|');
    key.append(text);
    return key;
}

}  // namespace

struct TextCache::Impl {
    struct Entry {
        Picture picture;
        std::uint64_t lastUsed = 0;
    };

    SDL_Renderer* renderer = nullptr;
    const AssetLibrary* assets = nullptr;
    SdlLease fonts{SdlPart::Fonts};
    std::map<std::pair<int, int>, TTF_Font*> openFonts;  // (face, px) -> font; nullptr when it failed
    std::unordered_map<std::string, Entry> pictures;
    std::uint64_t frame = 0;

    // This body runs before the members are destroyed, so the fonts are closed while the `fonts`
    // lease is still held.
    ~Impl() {
        for (auto& [key, entry] : pictures) SDL_DestroyTexture(entry.picture.texture);
        for (auto& [key, font] : openFonts) {
            if (font != nullptr) TTF_CloseFont(font);
        }
    }

    // Clamping comes before the key is made, so sizes 1 and 4 share one font. A failed open is
    // stored as nullptr too, which keeps it from being retried and logged on every call.
    TTF_Font* Font(const FontFace face, int px) {
        if (!fonts.Ok()) return nullptr;
        px = std::clamp(px, kMinPx, kMaxPx);
        const auto key = std::make_pair(static_cast<int>(face), px);
        if (const auto it = openFonts.find(key); it != openFonts.end()) return it->second;
        const std::filesystem::path& file = assets->FontFile(face);
        TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.string().c_str(), px);
        if (font == nullptr && !file.empty()) log::Error("!!! Text ERROR !!! cannot open {}: {}", file.string(), SdlError());
        if (font != nullptr) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        openFonts.emplace(key, font);
        return font;
    }
};

TextCache::TextCache(SDL_Renderer* const renderer, const AssetLibrary& assets) : _impl(std::make_unique<Impl>()) {
    _impl->renderer = renderer;
    _impl->assets = &assets;
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
TextCache::~TextCache() = default;

PixelSize TextCache::Measure(const FontFace face, const int px, const bool italic, const std::string_view text) {
    TTF_Font* const font = _impl->Font(face, px);
    if (font == nullptr || text.empty()) return {};
    // The style is state of the shared font, so it is set before each measuring or rendering; the
    // last caller may have left it italic.
    TTF_SetFontStyle(font, italic ? TTF_STYLE_ITALIC : TTF_STYLE_NORMAL);
    const std::string copy(text);
    PixelSize size;
    if (TTF_SizeUTF8(font, copy.c_str(), &size.w, &size.h) != 0) return {};
    return size;
}

FontMetrics TextCache::Metrics(const FontFace face, const int px) {
    TTF_Font* const font = _impl->Font(face, px);
    if (font == nullptr) return {};
    // SDL_ttf gives the descent as a negative offset from the baseline, so -5 becomes 5.
    return {TTF_FontAscent(font), -TTF_FontDescent(font), TTF_FontLineSkip(font)};
}

// The returned pointer holds until EndFrame() evicts the picture; adding other strings does not
// move it.
const TextCache::Picture* TextCache::Get(const FontFace face, const int px, const bool italic,
                                         const std::string_view text) {
    if (text.empty()) return nullptr;
    const std::string key = PictureKey(face, px, italic, text);
    if (const auto it = _impl->pictures.find(key); it != _impl->pictures.end()) {
        it->second.lastUsed = _impl->frame;
        return &it->second.picture;
    }
    TTF_Font* const font = _impl->Font(face, px);
    if (font == nullptr) return nullptr;
    TTF_SetFontStyle(font, italic ? TTF_STYLE_ITALIC : TTF_STYLE_NORMAL);
    const std::string copy(text);
    SDL_Surface* const surface = TTF_RenderUTF8_Blended(font, copy.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return nullptr;
    SDL_Texture* const texture = SDL_CreateTextureFromSurface(_impl->renderer, surface);
    Picture picture{texture, surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const auto [it, added] = _impl->pictures.emplace(key, Impl::Entry{picture, _impl->frame});
    return &it->second.picture;
}

void TextCache::EndFrame() {
    ++_impl->frame;
    // Over the limit the sweep runs at once and keeps only pictures of age 1, those used in the
    // frame just ended. Otherwise it runs every 60th frame, so an unused picture can reach age 360
    // before it goes.
    const bool full = _impl->pictures.size() > kMaxPictures;
    if (!full && _impl->frame % 60 != 0) return;
    for (auto it = _impl->pictures.begin(); it != _impl->pictures.end();) {
        const std::uint64_t age = _impl->frame - it->second.lastUsed;
        if (age > kKeepFrames || (full && age > 1)) {
            SDL_DestroyTexture(it->second.picture.texture);
            it = _impl->pictures.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t TextCache::CachedCount() const { return _impl->pictures.size(); }

}  // namespace sa::render
