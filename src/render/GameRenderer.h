#pragma once
// Draws one whole frame of the game onto a painter: the main camera's clear colour, the arena under
// it, then every canvas of the UI on top. Keeps the screen size the UI lays out on in step.
#include "render/SceneCollector.h"
#include "render/SceneDrawList.h"
#include "render/UiDrawer.h"

namespace sa::render {

class Painter;

class GameRenderer {
public:
    void DrawFrame(Painter& painter);
    // Sprites and particles the last frame looked at (before skipping what was off screen).
    std::size_t LastSceneSize() const { return _list.Size(); }

    static constexpr Color kNoCamera{24, 28, 36, 255};

private:
    SceneCollector _collector;
    SceneDrawList _list;
    UiDrawer _ui;
};

}  // namespace sa::render
