#pragma once
// Runs a whole bake: draws every sprite, packs the atlases, writes sprites.json, synthesises the
// sounds and copies the fonts into the streaming-assets folder.
#include <filesystem>
#include <string>
#include <vector>

namespace sa::baker {

struct BakeOptions {
    std::filesystem::path out;           // the assets folder
    std::filesystem::path displayFont;   // rounded title face; may be empty
    std::filesystem::path plainFont;     // label face; may be empty
    bool contactSheet = false;
    std::string contactFilter;  // only sprites whose name starts with this; empty for all
    double contactScale = 1.0;  // sprite scale on the sheet, for close inspection
};

// Ends the name of a sprite's copy at twice the pixels (menu art for dense screens).
inline constexpr const char* kSharpSuffix = "_2x";

struct BakeSummary {
    int sprites = 0;
    int atlases = 0;
    int sounds = 0;
    int fonts = 0;
};

// Throws std::runtime_error (or std::invalid_argument for content faults) when the bake fails.
BakeSummary Bake(const BakeOptions& options);

}  // namespace sa::baker
