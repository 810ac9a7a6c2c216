#pragma once
// The baked sprite index: for every sprite name, the atlas image it sits in, its rectangle there, its
// pivot and, for panels drawn nine-sliced, its border widths.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sa::render {

struct SpriteInfo {
    int atlas = 0;                 // index into SpriteManifest::Atlases()
    int x = 0, y = 0, w = 0, h = 0; // pixels in the atlas, origin top-left
    float pivotX = 0.5f;           // 0 = left edge, 1 = right edge
    float pivotY = 0.5f;           // 0 = top edge, 1 = bottom edge
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;  // nine-slice borders in pixels
    bool tileable = false;         // repeats seamlessly (grounds)

    bool Sliced() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }
};

class SpriteManifest {
public:
    // Reads the manifest text; entries that are malformed or point outside their atlas' name rules are
    // skipped with a log line, so one bad entry does not lose the others. Nullopt when the text is not a
    // manifest at all.
    static std::optional<SpriteManifest> Parse(std::string_view jsonText);
    static std::optional<SpriteManifest> Load(const std::filesystem::path& file);

    const SpriteInfo* Find(std::string_view name) const;
    const std::vector<std::string>& Atlases() const { return _atlases; }  // plain file names
    std::size_t Count() const { return _sprites.size(); }

    // Adds or replaces one sprite (tests and code-made sprites use it).
    void Add(std::string name, const std::string& atlasFile, SpriteInfo info);

private:
    int AtlasIndex(const std::string& file);
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, SpriteInfo, Hash, std::equal_to<>> _sprites;
    std::vector<std::string> _atlases;
};

// An atlas reference must be a plain file name inside the sprites folder: no folders, no "..".
bool IsPlainFileName(std::string_view name);

}  // namespace sa::render
