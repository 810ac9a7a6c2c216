#pragma once
// The toolkit's player numbering: the small per-room number of a player (lowest free, >= 0), or -1
// until the rooms service has assigned it. The service numbers players as they join; this reads it.
#include <cstdint>

#include "net/view/NetTypes.h"

namespace sa {

class PlayerNumbering {
public:
    static std::int32_t Of(const NetPlayer& player);
    static std::int32_t OfActor(std::int32_t actorNumber);
};

}  // namespace sa
