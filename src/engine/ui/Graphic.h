#pragma once
// Base of everything the UI draws (images, labels): a colour, and whether it catches pointer hits.
#include "engine/ui/RichText.h"
#include "platform/engine_component.h"

namespace sa {

class RectTransform;

class Graphic : public Component {
public:
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
    // A raycast target catches hits: the topmost one under a point decides what is pressed.
    bool raycastTarget = true;

    void SetAlpha(float a) { color.a = a; }
    // The element this graphic fills, or nullptr when its object has none.
    RectTransform* rectTransform() const;
};

}  // namespace sa
