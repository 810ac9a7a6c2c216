/*
 * Draws a frame back to front: clear, scene, then UI.
 */
#include "render/GameRenderer.h"

#include "engine/ui/Screen.h"
#include "render/Painter.h"

namespace sa::render {

void GameRenderer::DrawFrame(Painter& painter) {
    const PixelSize size = painter.Size();
    // Comes before the UI is drawn, which lays out on this size; an unchanged size is not set
    // again.
    if (Screen::width() != size.w || Screen::height() != size.h) Screen::SetSize(size.w, size.h);
    TopDownCamera camera;
    Color background = kNoCamera;
    const bool hasCamera = _collector.Collect(_list, camera, background);
    painter.Clear(hasCamera ? background : kNoCamera);
    if (hasCamera) _list.Draw(painter, camera);
    _ui.Draw(painter);
    painter.EndFrame();
}

}  // namespace sa::render
