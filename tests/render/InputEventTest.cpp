/*
 * Feeds hand-built SDL events to an InputTranslator and checks the InputEvents that come out,
 * along with the key names they carry. Mouse positions are scaled from window points and finger
 * positions from fractions of the surface, both into device pixels. The translator remembers which
 * finger holds which pointer number, so the finger test depends on the order of its calls.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "render/InputEvent.h"

namespace sa::render {
namespace {

// Zeroing the event first leaves the fields not set here at 0, so a test's result never hangs on
// stray memory.
SDL_Event KeyEvent(const Uint32 type, const SDL_Keycode key, const Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

TEST(KeyNames, GameKeysHaveTheirNames) {
    // Several codes may share a name: the back key reads as escape and keypad enter as return. A
    // key the game has no name for gives an empty string.
    const std::pair<SDL_Keycode, const char*> table[] = {
        {SDLK_LEFT, "left"}, {SDLK_RIGHT, "right"}, {SDLK_UP, "up"}, {SDLK_DOWN, "down"},
        {SDLK_a, "a"}, {SDLK_d, "d"}, {SDLK_w, "w"}, {SDLK_s, "s"}, {SDLK_SPACE, "space"},
        {SDLK_ESCAPE, "escape"}, {SDLK_AC_BACK, "escape"}, {SDLK_F11, "f11"}, {SDLK_RETURN, "return"},
        {SDLK_KP_ENTER, "return"}, {SDLK_BACKSPACE, "backspace"}, {SDLK_7, "7"}, {SDLK_CAPSLOCK, ""},
    };
    for (const auto& [code, name] : table) EXPECT_EQ(KeyName(code), name) << code;
}

TEST(InputTranslator, KeysMouseAndWheel) {
    InputTranslator t;
    const PointerSpace hiDpi{{2560, 1440}, {2, 2}};

    InputEvent e = t.Translate(KeyEvent(SDL_KEYDOWN, SDLK_SPACE), hiDpi);
    EXPECT_EQ(e.kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(e.key, "space");
    EXPECT_FALSE(e.repeat);
    e = t.Translate(KeyEvent(SDL_KEYDOWN, SDLK_LEFT, 1), hiDpi);
    EXPECT_TRUE(e.repeat);
    EXPECT_EQ(t.Translate(KeyEvent(SDL_KEYUP, SDLK_w), hiDpi).kind, InputEvent::Kind::KeyUp);
    // A key without a name yields no event at all, rather than a KeyDown with an empty key.
    EXPECT_EQ(t.Translate(KeyEvent(SDL_KEYDOWN, SDLK_CAPSLOCK), hiDpi).kind, InputEvent::Kind::None);

    // The zeroed event leaves `which` at 0, an ordinary mouse, until the touch check below changes
    // it.
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 100;
    m.button.y = 50;
    e = t.Translate(m, hiDpi);
    EXPECT_EQ(e.kind, InputEvent::Kind::PointerDown);
    EXPECT_EQ(e.pointer, 0);
    EXPECT_EQ(e.button, 1);
    EXPECT_FLOAT_EQ(e.position.x, 200);  // window points to device pixels
    EXPECT_FLOAT_EQ(e.position.y, 100);

    // SDL's mouse copies of touches are dropped; the touch events themselves carry them.
    m.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_EQ(t.Translate(m, hiDpi).kind, InputEvent::Kind::None);

    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.preciseY = 1.5f;
    // A flipped wheel reports its amount with the opposite sign, so 1.5 has to come out as -1.5.
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    e = t.Translate(w, hiDpi);
    EXPECT_EQ(e.kind, InputEvent::Kind::Wheel);
    EXPECT_FLOAT_EQ(e.wheel, -1.5f);

    SDL_Event q{};
    q.type = SDL_QUIT;
    EXPECT_EQ(t.Translate(q, hiDpi).kind, InputEvent::Kind::Quit);
}

TEST(InputTranslator, FingersKeepTheirNumbersAndFreeThemOnRelease) {
    InputTranslator t;
    const PointerSpace space{{1000, 500}, {1, 1}};
    // Captures the translator by reference, so finger numbers carry over from call to call. SDL
    // gives finger positions as fractions: 0.1 of 1000 is 100 and 0.5 of 500 is 250.
    const auto finger = [&](const Uint32 type, const SDL_FingerID id, const float x, const float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return t.Translate(e, space);
    };
    const InputEvent a = finger(SDL_FINGERDOWN, 77, 0.1f, 0.5f);
    EXPECT_EQ(a.kind, InputEvent::Kind::PointerDown);
    // Pointer 0 is the mouse, so fingers count from 1 whatever id SDL gives them.
    EXPECT_EQ(a.pointer, 1);
    EXPECT_FLOAT_EQ(a.position.x, 100);
    EXPECT_FLOAT_EQ(a.position.y, 250);
    EXPECT_EQ(finger(SDL_FINGERDOWN, 12, 0.9f, 0.5f).pointer, 2);
    const InputEvent moved = finger(SDL_FINGERMOTION, 77, 0.2f, 0.5f);
    EXPECT_EQ(moved.kind, InputEvent::Kind::PointerMove);
    EXPECT_EQ(moved.pointer, 1);
    EXPECT_EQ(finger(SDL_FINGERUP, 77, 0.2f, 0.5f).kind, InputEvent::Kind::PointerUp);
    // The freed number goes to the next finger; an unknown finger lifting is ignored.
    EXPECT_EQ(finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f).pointer, 1);
    EXPECT_EQ(finger(SDL_FINGERUP, 5, 0.5f, 0.5f).kind, InputEvent::Kind::None);
}

}  // namespace
}  // namespace sa::render
