/*
 * Translates SDL events into the game's own InputEvent, one for one; what the game has no use for
 * comes back with kind None. Mouse positions are scaled from window points to device pixels, and
 * finger positions from fractions of the window, so both arrive in the same units. The
 * translator's one piece of state is the table of fingers that are down, which fingers enter on
 * landing and leave on lifting.
 */
#include "render/InputEvent.h"

#include <SDL.h>

#include <array>
#include <utility>

namespace sa::render {

namespace {

// With two pixels per point, a mouse at (100, 50) becomes (200, 100).
PointF Scale(const float x, const float y, const PointerSpace& space) {
    return {x * space.pixelsPerPoint.x, y * space.pixelsPerPoint.y};
}

InputEvent Key(const SDL_KeyboardEvent& k, const InputEvent::Kind kind) {
    InputEvent e;
    e.key = KeyName(k.keysym.sym);
    // The kind is still unset here, and the default event returned says None, so a key without a
    // name is ignored.
    if (e.key.empty()) return {};
    e.kind = kind;
    e.repeat = k.repeat != 0;
    return e;
}

}  // namespace

std::string KeyName(const std::int32_t sdlKeycode) {
    // Two codes may share a name, as both enter keys do. The array size must equal the number of
    // rows: a spare row would pair code 0 with a null name, and building a string from that is
    // undefined.
    static constexpr std::array<std::pair<SDL_Keycode, const char*>, 22> kNamed{{
        {SDLK_LEFT, "left"}, {SDLK_RIGHT, "right"}, {SDLK_UP, "up"}, {SDLK_DOWN, "down"},
        {SDLK_SPACE, "space"}, {SDLK_ESCAPE, "escape"}, {SDLK_RETURN, "return"}, {SDLK_KP_ENTER, "return"},
        {SDLK_BACKSPACE, "backspace"}, {SDLK_TAB, "tab"}, {SDLK_DELETE, "delete"}, {SDLK_HOME, "home"},
        {SDLK_END, "end"}, {SDLK_LSHIFT, "left shift"}, {SDLK_RSHIFT, "right shift"},
        {SDLK_LCTRL, "left ctrl"}, {SDLK_RCTRL, "right ctrl"}, {SDLK_F11, "f11"}, {SDLK_F12, "f12"},
        {SDLK_PAGEUP, "page up"}, {SDLK_PAGEDOWN, "page down"}, {SDLK_AC_BACK, "escape"},
    }};
    for (const auto& [code, name] : kNamed) {
        if (code == sdlKeycode) return name;
    }
    // SDL's codes for letters and digits are their ASCII values, so the code itself is the
    // one-letter name.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return std::string(1, static_cast<char>(sdlKeycode));
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return std::string(1, static_cast<char>(sdlKeycode));
    return {};
}

// Known fingers are looked up before a free slot is sought, so a finger keeps its number while
// down. Returns slot + 1, because 0 means the mouse, and here also "not followed".
int InputTranslator::PointerFor(const std::int64_t finger, const bool down) {
    for (int i = 0; i < kMaxFingers; ++i) {
        if (_used[i] && _fingers[i] == finger) return i + 1;
    }
    if (!down) return 0;
    // The lowest free slot wins: with fingers 1 and 2 down, lifting 1 makes the next finger 1
    // again.
    for (int i = 0; i < kMaxFingers; ++i) {
        if (!_used[i]) {
            _used[i] = true;
            _fingers[i] = finger;
            return i + 1;
        }
    }
    return 0;  // more fingers than the game follows
}

InputEvent InputTranslator::Translate(const SDL_Event& event, const PointerSpace& space) {
    InputEvent e;
    switch (event.type) {
        case SDL_QUIT: e.kind = InputEvent::Kind::Quit; return e;
        case SDL_KEYDOWN: return Key(event.key, InputEvent::Kind::KeyDown);
        case SDL_KEYUP: return Key(event.key, InputEvent::Kind::KeyUp);
        case SDL_TEXTINPUT:
            e.kind = InputEvent::Kind::TextInput;
            e.text = event.text.text;
            return e;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as touch events too; the copies SDL makes as mouse events would count twice.
            if (event.button.which == SDL_TOUCH_MOUSEID) return {};
            e.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
            e.button = event.button.button;
            e.position = Scale(static_cast<float>(event.button.x), static_cast<float>(event.button.y), space);
            return e;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return {};
            e.kind = InputEvent::Kind::PointerMove;
            e.position = Scale(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), space);
            return e;
        case SDL_MOUSEWHEEL:
            e.kind = InputEvent::Kind::Wheel;
            e.wheel = event.wheel.preciseY;
            // A flipped wheel reports the opposite sign, so it is turned back to keep one meaning
            // for positive steps.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) e.wheel = -e.wheel;
            return e;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool down = event.type == SDL_FINGERDOWN;
            e.pointer = PointerFor(static_cast<std::int64_t>(event.tfinger.fingerId), down);
            // Pointer 0 would be taken for the mouse, so an unfollowed finger must not get
            // through.
            if (e.pointer == 0) return {};
            e.kind = down ? InputEvent::Kind::PointerDown
                          : event.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp : InputEvent::Kind::PointerMove;
            e.button = 1;
            // Finger positions are fractions of the window.
            e.position = {event.tfinger.x * static_cast<float>(space.pixels.w), event.tfinger.y * static_cast<float>(space.pixels.h)};
            // The slot is freed after its number was stored in the event, so the lift still
            // carries the right pointer.
            if (event.type == SDL_FINGERUP) _used[e.pointer - 1] = false;
            return e;
        }
        case SDL_WINDOWEVENT:
            // Other window events leave the kind at None.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) e.kind = InputEvent::Kind::Resized;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) e.kind = InputEvent::Kind::FocusLost;
            return e;
        default: return e;
    }
}

}  // namespace sa::render
