#pragma once
// A food piece that a zone spawned and the field counts against its cap. Pieces a death or a critter
// leaves carry none: they were never counted, so eating them must not lower the count either.
#include <cstdint>

#include "platform/engine.h"

namespace sa {

class FoodPiece : public Component {
public:
    // Lowers the field's count for the piece with this view id, once: two snakes can report eating
    // the same piece before its removal reaches them, and a piece already gone was counted down here.
    static void Eaten(std::uint32_t viewId);

    bool eaten() const { return _eaten; }

private:
    bool _eaten = false;
};

}  // namespace sa
