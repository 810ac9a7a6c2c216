#pragma once
// Input as the game reads it: keys held / pressed / released this frame, pointer, mouse buttons,
// touches and the named axes "Horizontal" and "Vertical" (arrows and WASD). The window layer or the
// automation driver feeds events; they take effect at the frame's input step.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine_math.h"

namespace sa {

enum class KeyCode : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab, Delete,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Names: "a".."z", "0".."9", "space", "return" (also "enter"), "escape", "backspace", "tab",
    // "delete", "up", "down", "left", "right", "left shift", "right shift", "left ctrl",
    // "right ctrl", "left alt", "right alt", "f1".."f12". Case-insensitive.
    static std::optional<KeyCode> KeyFromName(std::string_view name);
    static std::string_view NameOf(KeyCode key);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool GetKeyUp(KeyCode key);    // went up this frame
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool anyKey();

    // -1..1, moving towards the keys' value at 3 units per second and snapping to 0 on reversal.
    static float GetAxis(std::string_view axis);
    // -1, 0 or 1 from the keys held now.
    static float GetAxisRaw(std::string_view axis);

    static Vec2 mousePosition();  // pixels, origin bottom-left
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static int touchCount();
    static Touch GetTouch(int index);  // a default touch when out of range

    // ---- feeding (window layer, driver, tests) ----
    static void SetKey(KeyCode key, bool down);
    static void SetMousePosition(const Vec2& pixels);
    static void SetMouseButton(int button, bool down);
    static void SetTouches(std::vector<Touch> touches);
    static void ReleaseAll();
};

}  // namespace sa
