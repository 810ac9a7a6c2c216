#pragma once
// The 30 snake skins in catalogue order. A snake's index is its skin id on the network and picks
// its template in the arena; the text id is what the player record stores. Index 0, "armourd", is
// the snake every player owns.
#include <array>
#include <string_view>

namespace sa {

class SnakeCatalogue {
public:
    static constexpr int kCount = 30;
    static constexpr std::string_view kFirstSnake = "armourd";

    static constexpr std::array<std::string_view, kCount> kIds = {
        "armourd", "astral",  "caterpillar", "donut",    "green",    "jormungundr",  "lava",   "lazy_bird",
        "pizza",   "rainbow", "skeleton",    "spectral", "spiky",    "turtle",       "zombie", "clown",
        "cop",     "cyberpunk", "native_brave", "ninja", "origami",  "pirate",       "taco",   "toy",
        "warrior", "lamborghini", "mr_snake", "pumpkin", "steampunk", "sword"};

    // The catalogue index of an id (exact, case-sensitive match), or -1 when it is not listed.
    static constexpr int IndexOf(std::string_view id) {
        for (int i = 0; i < kCount; ++i)
            if (kIds[static_cast<std::size_t>(i)] == id) return i;
        return -1;
    }
    // The id at an index; empty text outside 0..29.
    static constexpr std::string_view IdAt(int index) {
        return index >= 0 && index < kCount ? kIds[static_cast<std::size_t>(index)] : std::string_view{};
    }
};

}  // namespace sa
