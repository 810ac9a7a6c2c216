#pragma once
// The size of the screen the game is drawn on, in pixels. The window layer keeps it current; without
// a window it stays at the default 1280 x 720. Layouts that depend on the screen's shape listen for
// changes here, so a resized window (or a screenshot at another size) is re-arranged at once.
#include <functional>

namespace sa {

// Pixels along each edge that the device keeps for itself (a notch, rounded corners, a gesture bar).
struct ScreenInsets {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    friend bool operator==(const ScreenInsets&, const ScreenInsets&) = default;
};

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static int width();
    static int height();
    static float dpi();
    // Taller than wide: the phone held upright. A square screen counts as landscape.
    static bool portrait();
    static ScreenInsets safeInsets();
    // Sizes below 1 pixel count as 1. Listeners hear of every change.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    // Negative insets count as 0.
    static void SetSafeInsets(ScreenInsets insets);

    // Called after the size or the insets changed; returns an id for RemoveChangeListener.
    static int AddChangeListener(std::function<void()> listener);
    static void RemoveChangeListener(int id);
};

}  // namespace sa
