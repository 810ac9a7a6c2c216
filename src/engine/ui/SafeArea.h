#pragma once
// On a canvas: the part of the screen its arranged elements keep to, the screen less the device's own
// insets, a margin all round, and a band kept free at the bottom for each screen shape (where the
// adverts appear). Its direct children with a ShapeLayout are placed inside that part.
#include "engine/ui/Screen.h"
#include "platform/engine_component.h"

namespace sa {

class SafeArea : public Component {
public:
    float margin = 16.0f;              // canvas units, every edge
    float landscapeBottomBand = 0.0f;  // canvas units kept free above the bottom margin
    float portraitBottomBand = 0.0f;

    // How far each edge of the kept part lies inside the canvas, in canvas units, now.
    ScreenInsets Insets() const;
};

}  // namespace sa
