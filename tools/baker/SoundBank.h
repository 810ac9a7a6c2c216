#pragma once
// Every clip the game plays, synthesised: match sounds, critters, menu, wheel, rewards, music.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string_view>
#include <vector>

namespace sa::baker {

struct ClipInfo {
    std::string_view name;
    std::string_view use;  // where the game plays it
    bool loop;
};

class SoundBank {
public:
    static const std::vector<ClipInfo>& Clips();

    // Writes `<folder>/<name>.wav` for every clip; returns {name: {"file","seconds","loop"}}.
    nlohmann::json Write(const std::filesystem::path& folder) const;
};

}  // namespace sa::baker
