#pragma once
// The size of the screen the game is drawn on, in pixels. The window layer keeps it current; without
// a window it stays at the default 1280 x 720.
namespace sa {

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static int width();
    static int height();
    static float dpi();
    // Sizes below 1 pixel count as 1.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
};

}  // namespace sa
