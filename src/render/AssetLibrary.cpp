/*
 * Loads and owns the shared art: a sprite manifest, atlas images decoded on demand, and one
 * regular and one bold font file chosen at construction. Atlas and SetAtlas fill the same slots,
 * kept in three parallel vectors for image, load attempt and version. Callers borrow the surfaces;
 * the library frees them on replacement or destruction. A drawing surface can compare AtlasVersion
 * with the number it last saw to learn that an image was replaced.
 */
#include "render/AssetLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "core/Log.h"

namespace sa::render {

namespace {

const std::filesystem::path kSystemFonts = "/usr/share/fonts/truetype/dejavu";

// The match is case-sensitive, so the font filter sees "Bold" in a file name but not "bold".
bool Contains(const std::string& haystack, const std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

}  // namespace

AssetLibrary::AssetLibrary(const std::filesystem::path& assetsFolder) : _atlasFolder(assetsFolder) {
    const std::filesystem::path manifestFile = assetsFolder / "sprites.json";
    std::error_code ec;
    if (std::filesystem::exists(manifestFile, ec)) {
        // If loading fails, the manifest stays empty and Atlas returns nullptr for any index.
        if (auto manifest = SpriteManifest::Load(manifestFile)) {
            _manifest = std::move(*manifest);
            log::Info("### Sprites ### {} sprites in {} atlases", _manifest.Count(), _manifest.Atlases().size());
        }
    } else {
        log::Warning("### Sprites ### no sprite manifest at {}; drawing flat shapes", manifestFile.string());
    }
    FindFonts(assetsFolder / "fonts");
}

AssetLibrary::AssetLibrary(SpriteManifest manifest, const std::filesystem::path& atlasFolder)
    : _manifest(std::move(manifest)), _atlasFolder(atlasFolder) {
    FindFonts(atlasFolder / "fonts");
}

// This covers surfaces handed over through SetAtlas as well. The body runs before members are
// destroyed, so the _images lease is still held while the surfaces are freed.
AssetLibrary::~AssetLibrary() {
    for (SDL_Surface* const s : _atlases) {
        if (s != nullptr) SDL_FreeSurface(s);
    }
}

void AssetLibrary::FindFonts(const std::filesystem::path& fontsFolder) {
    // Prefer the shipped fonts; a sans face over others, and the plain file over condensed cuts.
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& dir : {fontsFolder, kSystemFonts}) {
        if (!std::filesystem::is_directory(dir, ec)) continue;
        std::vector<std::filesystem::path> here;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.path().extension() == ".ttf") here.push_back(entry.path());
        }
        // Directory order is unspecified, so sorting makes the choice repeatable between equally
        // good fonts.
        std::sort(here.begin(), here.end());
        found.insert(found.end(), here.begin(), here.end());
    }
    const auto pick = [&found](const bool bold) -> std::filesystem::path {
        std::filesystem::path best;
        int bestScore = -1;
        for (const auto& f : found) {
            const std::string name = f.filename().string();
            const bool isBold = Contains(name, "Bold");
            if (isBold != bold || Contains(name, "Oblique") || Contains(name, "Italic") || Contains(name, "Mono")) continue;
            int score = 1;
            if (Contains(name, "Sans")) score += 2;
            if (!Contains(name, "Condensed") && !Contains(name, "Light")) score += 4;
            // Only a strictly better score replaces the best, so a tie goes to the earlier file
            // and thus to the shipped folder. DejaVuSans.ttf scores 1 + 2 + 4 = 7, DejaVuSerif.ttf
            // 5 and DejaVuSansCondensed.ttf 3, so a shipped serif still loses to the system sans.
            if (score > bestScore) {
                bestScore = score;
                best = f;
            }
        }
        return best;
    };
    _regularFont = pick(false);
    _boldFont = pick(true);
    // The fallback goes one way: bold text may use the regular file, but a missing regular font is
    // reported as an error.
    if (_boldFont.empty()) _boldFont = _regularFont;
    if (_regularFont.empty()) log::Error("!!! Text ERROR !!! no font found in {} or the system fonts", fontsFolder.string());
}

const std::filesystem::path& AssetLibrary::FontFile(const FontFace face) const {
    return face == FontFace::Bold ? _boldFont : _regularFont;
}

SDL_Surface* AssetLibrary::Atlas(const int index) {
    if (index < 0 || index >= static_cast<int>(_manifest.Atlases().size())) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    // The three vectors grow together, so an index valid for one is valid for all. New slots start
    // empty, untried and at version 0.
    if (_atlases.size() <= i) {
        _atlases.resize(i + 1, nullptr);
        _atlasTried.resize(i + 1, false);
        _atlasVersions.resize(i + 1, 0);
    }
    if (_atlases[i] == nullptr && !_atlasTried[i]) {
        // Marked before the attempt, so an unreadable file is tried and logged once and not on
        // every draw.
        _atlasTried[i] = true;
        const std::filesystem::path file = _atlasFolder / _manifest.Atlases()[i];
        SDL_Surface* const loaded = IMG_Load(file.string().c_str());
        if (loaded == nullptr) {
            log::Error("!!! Sprites ERROR !!! cannot read atlas {}: {}", file.string(), SdlError());
            return nullptr;
        }
        // Every file image is converted to one pixel format, whatever its own was. The conversion
        // makes a new surface, so the loaded one is freed separately.
        _atlases[i] = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
    }
    return _atlases[i];
}

// Takes ownership of the surface and frees the one it replaces, so pointers returned earlier by
// Atlas for this slot become invalid. Marking the slot as tried keeps Atlas from loading the file,
// even if the surface given is null.
void AssetLibrary::SetAtlas(const int index, SDL_Surface* const surface) {
    if (index < 0) return;
    const auto i = static_cast<std::size_t>(index);
    if (_atlases.size() <= i) {
        _atlases.resize(i + 1, nullptr);
        _atlasTried.resize(i + 1, false);
        _atlasVersions.resize(i + 1, 0);
    }
    if (_atlases[i] != nullptr) SDL_FreeSurface(_atlases[i]);
    _atlases[i] = surface;
    _atlasTried[i] = true;
    ++_atlasVersions[i];
}

int AssetLibrary::AtlasVersion(const int index) const {
    // A slot not yet created reports 0, the same as one loaded from its file; the first SetAtlas
    // makes it 1, so the change is visible.
    if (index < 0 || static_cast<std::size_t>(index) >= _atlasVersions.size()) return 0;
    return _atlasVersions[static_cast<std::size_t>(index)];
}

bool AssetLibrary::ReportMissing(const std::string_view spriteName) {
    // The set's transparent comparison looks the view up without building a string; a copy is
    // stored only for a new name.
    if (_reported.contains(spriteName)) return false;
    _reported.emplace(spriteName);
    log::Warning("### Sprites ### no sprite '{}'; drawing a flat shape", spriteName);
    return true;
}

}  // namespace sa::render
