/*
 * Works out, in canvas units, how far content keeps from each canvas edge.
 */
#include "engine/ui/SafeArea.h"

#include "engine/ui/Canvas.h"
#include "platform/engine_gameobject.h"

namespace sa {

ScreenInsets SafeArea::Insets() const {
    const auto* canvas = GetComponent<Canvas>();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const ScreenInsets px = Screen::safeInsets();
    const float band = Screen::portrait() ? portraitBottomBand : landscapeBottomBand;
    // With 60 px at the bottom, scale 2, margin 16 and band 50, bottom is 30 + 16 + 50 = 96.
    return {px.left / scale + margin, px.right / scale + margin, px.bottom / scale + margin + band, px.top / scale + margin};
}

}  // namespace sa
