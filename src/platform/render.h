#pragma once
// The game's window, pictures and sound, as a program's main sets them up: a window (or a picture in
// memory when there is no display) drawn once per frame, the player's keys, mouse and fingers fed
// into the engine's Input and UI, sound through the sound card, and screenshots to PNG. The game's
// own code never needs this header: it sees the engine's models only.
#include <filesystem>
#include <string>

namespace sa {

struct DisplayOptions {
    int width = 1280;          // window points, or offscreen pixels
    int height = 720;
    bool phone = false;        // a phone-shaped 720 x 1280 window
    bool fullscreen = false;
    bool vsync = true;
    bool sound = true;         // false: silent (headless runs)
    std::string title = "Snake Arena";
};

class Display {
public:
    // Opens the window and hooks drawing, input and sound into the frame loop. False (logged) when
    // there is no display or no renderer; nothing is hooked then.
    static bool OpenWindow(const DisplayOptions& options);
    // Draws every frame into a picture in memory of options' size; needs no display.
    static bool OpenOffscreen(const DisplayOptions& options);
    // Unhooks and closes whatever is open; safe to call when nothing is.
    static void Close();
    static bool IsOpen();

    // Draws the current state of the game offscreen and writes it as PNG. A size of 0 uses the open
    // view's size, else the screen size the UI lays out on. False (logged) when it cannot be written.
    static bool SaveScreenshot(const std::filesystem::path& file, int width = 0, int height = 0);
    // The last frame the open view drew, as PNG (for --screenshot at the end of a run).
    static bool SaveLastFrame(const std::filesystem::path& file);

    // The automation driver's "screenshot" command: {"cmd":"screenshot","file":F[,"width":W,"height":H]}.
    static void InstallDriverCommands();
};

// "1280x720" into its two numbers; false when it is not two positive numbers within limits.
bool ParseSize(const std::string& text, int& width, int& height);

}  // namespace sa
