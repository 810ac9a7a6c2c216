#pragma once
// Draws the arena's things: food per zone, the piece a dead snake leaves, the critters, the zone
// grounds (seamless tiles), the walls and obstacles, and the particle sprites.
#include "Sprite.h"

#include <string_view>
#include <vector>

namespace sa::baker {

struct FoodZone {
    std::string_view zone;
    std::vector<std::string_view> kinds;
};

class WorldPainter {
public:
    static const std::vector<FoodZone>& FoodZones();         // lava, snow, desert, grass
    static const std::vector<std::string_view>& Critters();  // "chick", ...
    static const std::vector<std::string_view>& Grounds();   // the four zones and "floor"
    static const std::vector<std::string_view>& Walls();     // "stone", "fence", ...

    std::vector<Sprite> Food() const;      // "food/<zone>/<kind>" and "food/snake/piece"
    std::vector<Sprite> CritterSprites() const;  // "critters/<kind>", looking up
    std::vector<Sprite> GroundSprites() const;   // "ground/<zone>", tileable
    std::vector<Sprite> WallSprites() const;     // "walls/<kind>"
    std::vector<Sprite> Effects() const;         // "fx/<kind>": near-white particles, tinted when drawn
};

}  // namespace sa::baker
