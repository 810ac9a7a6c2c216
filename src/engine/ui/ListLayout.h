#pragma once
// Stacks a list's entries from its top down, in child order (so the newest child is the lowest), each
// across the whole width at its own height, and makes the list just tall enough to hold them. A
// scrolling list settles its content's layout before it reads or sets its position.
#include "platform/engine_component.h"

namespace sa {

class ListLayout : public Component {
public:
    float spacing = 4.0f;
    float paddingTop = 4.0f;
    float paddingBottom = 4.0f;
    float paddingSides = 6.0f;

    // Places every active entry now and sets the list's height.
    void Rebuild();
    void LateUpdate() override { Rebuild(); }
};

}  // namespace sa
