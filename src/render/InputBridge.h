#pragma once
// Hands the player's events to the game: keys to the engine's Input (arrows and WASD feed its axes),
// the mouse and fingers to its pointer model (the first finger also moves the mouse, so steering
// toward a held pointer works the same by touch), and presses, drags and wheel turns to the UI's
// pointer model: a control looks pressed while the pointer is down on it and is clicked when the
// pointer comes up still on it; a drag moves the list under it; the wheel scrolls it.
#include <vector>

#include "engine/ui/UiPointer.h"
#include "platform/engine_input.h"
#include "platform/engine_object.h"
#include "render/InputEvent.h"

namespace sa {
class Selectable;
class InputField;
}  // namespace sa

namespace sa::render {

class InputBridge {
public:
    // What only the window can do.
    enum class WindowAction { None, ToggleFullscreen, Quit };

    // Call once per frame before the frame's events: ends finished touches, settles moving ones.
    void BeginFrame();
    // One event; `screen` is the drawable size in pixels.
    WindowAction Feed(const InputEvent& event, PixelSize screen);
    // Hands the touch list to the engine; call after the frame's events.
    void EndFrame();
    // Lets go of everything (the window lost focus).
    void ReleaseAll();

private:
    void PointerDown(Vec2 at, int pointer);
    void PointerUp(Vec2 at, int pointer);
    void Wheel(float steps);
    void Hover(Vec2 at);
    void TypeText(const std::string& text);
    void EditKey(const std::string& key);

    UiPointer _pointer;
    Ref<Selectable> _hovered;
    Ref<InputField> _editing;
    std::vector<Touch> _touches;
    bool _touchesChanged = false;
};

}  // namespace sa::render
