#pragma once
// One thing the player did, in the game's terms: a named key, a pointer (the mouse or a finger) going
// down, moving or up in device pixels, the wheel, typed text, or the window asking to close or resize.
#include <cstdint>
#include <string>

#include "render/Geometry.h"

union SDL_Event;

namespace sa::render {

struct InputEvent {
    enum class Kind { None, Quit, KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, Wheel, TextInput, Resized, FocusLost };

    Kind kind = Kind::None;
    std::string key;        // KeyDown/KeyUp: "left", "w", "space", "escape", "f11", ...
    bool repeat = false;    // KeyDown: held key repeating
    int pointer = 0;        // 0 the mouse; touches count from 1 in the order fingers came down
    int button = 0;         // mouse: 1 left, 2 middle, 3 right; touches: 1
    PointF position;        // pointer events: device pixels from the top-left
    float wheel = 0;        // Wheel: steps, positive away from the player
    std::string text;       // TextInput: UTF-8
};

// What the translation needs to know about the window: its drawable size and pixels per point.
struct PointerSpace {
    PixelSize pixels{1280, 720};
    PointF pixelsPerPoint{1, 1};
};

// The game's name for a key (SDL keycode), or "" for keys the game does not use.
std::string KeyName(std::int32_t sdlKeycode);

// Turns SDL events into the game's; keeps which fingers are down so each gets a steady pointer number.
class InputTranslator {
public:
    InputEvent Translate(const SDL_Event& event, const PointerSpace& space);

private:
    int PointerFor(std::int64_t finger, bool down);
    static constexpr int kMaxFingers = 10;
    std::int64_t _fingers[kMaxFingers] = {};
    bool _used[kMaxFingers] = {};
};

}  // namespace sa::render
