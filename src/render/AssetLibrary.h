#pragma once
// The art a drawing needs, held once in memory for every surface: the sprite manifest, its decoded
// atlas images, the font files, and the memory of which missing sprites were already reported.
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "render/SdlRuntime.h"
#include "render/SpriteManifest.h"

struct SDL_Surface;

namespace sa::render {

enum class FontFace { Regular, Bold };

class AssetLibrary {
public:
    // Reads `assetsFolder`/sprites.json when present (atlases beside it) and finds the fonts in
    // `assetsFolder`/fonts, falling back to the system's DejaVu fonts. Never fails: without art,
    // sprites draw as flat shapes.
    explicit AssetLibrary(const std::filesystem::path& assetsFolder);
    // A library over a manifest made in code (tests, tools); atlases are looked up in `atlasFolder`.
    AssetLibrary(SpriteManifest manifest, const std::filesystem::path& atlasFolder);
    ~AssetLibrary();
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

    const SpriteManifest& Manifest() const { return _manifest; }
    // The decoded atlas image, loaded on first use; nullptr (reported once) when it cannot be read.
    SDL_Surface* Atlas(int index);
    // Gives a picture made in code to an atlas slot, replacing what a file would have given.
    void SetAtlas(int index, SDL_Surface* surface);

    const std::filesystem::path& FontFile(FontFace face) const;

    // Logs one warning the first time a name is asked for and not found; true on that first time.
    bool ReportMissing(std::string_view spriteName);
    // Changes whenever atlas `index`'s image is replaced, so surfaces know to rebuild its texture.
    int AtlasVersion(int index) const;

private:
    void FindFonts(const std::filesystem::path& fontsFolder);

    SdlLease _images{SdlPart::Images};
    SpriteManifest _manifest;
    std::filesystem::path _atlasFolder;
    std::vector<SDL_Surface*> _atlases;
    std::vector<bool> _atlasTried;
    std::vector<int> _atlasVersions;
    std::filesystem::path _regularFont;
    std::filesystem::path _boldFont;
    std::set<std::string, std::less<>> _reported;
};

}  // namespace sa::render
