#pragma once
// A picture on the UI: a sprite tinted by a colour, optionally filled only in part (bars, dials).
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"
#include "platform/engine_math.h"

namespace sa {

class Texture2D;

// A picture to draw: a named sprite from the baked art, or a rectangle cut from a texture in memory
// (a profile picture). The pivot is a fraction of the rectangle, from its bottom-left.
struct Sprite {
    std::string name;
    std::shared_ptr<const Texture2D> texture;
    UiRect rect{};  // pixels in the texture from its top-left corner, as its rows run; empty: the whole picture
    Vec2 pivot{0.5f, 0.5f};

    bool IsEmpty() const { return name.empty() && !texture; }
    friend bool operator==(const Sprite& a, const Sprite& b) {
        return a.name == b.name && a.texture == b.texture && a.rect == b.rect && a.pivot == b.pivot;
    }
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal 0 left / 1 right; Vertical 0 bottom / 1 top; radial 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // A picture held in memory shows only inside the ellipse of its cut, as in a round frame (a
    // profile picture over the round avatar frame). Baked sprites carry their own shape.
    bool roundMask = false;

    float fillAmount() const { return _fillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);

private:
    float _fillAmount = 1.0f;
};

}  // namespace sa
