#pragma once
// Draws one skin's sprites: a head with eyes (looking towards the top of the picture), two
// alternating body discs that chain as overlapping circles, and a menu card.
#include "SkinLook.h"
#include "Sprite.h"

#include <vector>

namespace sa::baker {

class SkinPainter {
public:
    static constexpr int kPartSize = 128;  // head and body sprites are square
    static constexpr int kCardSize = 192;
    static constexpr double kBodyRadius = 48;  // disc radius inside a body sprite

    // "skins/<id>/head", "skins/<id>/body0", "skins/<id>/body1", "skins/<id>/card".
    std::vector<Sprite> Paint(const SkinLook& look) const;

private:
    Sprite Head(const SkinLook& look) const;
    Sprite Body(const SkinLook& look, int variant) const;
    Sprite Card(const SkinLook& look, const Sprite& head, const Sprite& body0, const Sprite& body1) const;
};

}  // namespace sa::baker
