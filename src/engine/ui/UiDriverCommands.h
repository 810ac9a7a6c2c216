#pragma once
// The automation driver's view of the UI: "text", "texts", "click" and "type", answering from what a
// player can see and press; "resize" to give the screen another size; and each UI object's screen
// rectangle in "find" answers ("rect": x, y, w, h in pixels from the top-left, as a screenshot).
// A click refuses a control whose middle lies off screen. Install also hooks the audio backend in.
namespace sa {

class UiDriverCommands {
public:
    // Registers the commands and the per-frame audio step (again after an engine reset).
    static void Install();
};

}  // namespace sa
