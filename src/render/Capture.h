#pragma once
// The game's current state drawn offscreen into a picture in memory, for screenshot tests and the
// automation driver: what a player would see on a screen of that size.
#include "render/Geometry.h"
#include "render/Image.h"

namespace sa::render {

// Draws the live scene and UI at `size`; an empty picture when the size is unusable. The art comes
// from the streaming-assets folder.
Image CaptureFrame(PixelSize size);

}  // namespace sa::render
