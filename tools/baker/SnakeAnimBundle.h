#pragma once
// The menu showcase's content bundle "snake-anim": for every skin, in catalogue order, one sprite
// sheet of a snake slithering in place, played at 47 frames per second, packed as the template
// "SnakeSpriteSheetAnim".
#include <filesystem>

namespace sa::baker {

struct SnakeAnimSummary {
    int sheets = 0;
    int framesPerSheet = 0;
    std::size_t bytes = 0;
};

class SnakeAnimBundle {
public:
    static constexpr int kFrames = 16;
    static constexpr int kFrameSize = 96;
    static constexpr int kFps = 47;

    // Writes <assets>/snake-anim.sabundle.
    static SnakeAnimSummary Write(const std::filesystem::path& assetsFolder);
};

}  // namespace sa::baker
