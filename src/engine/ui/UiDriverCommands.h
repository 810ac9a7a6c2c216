#pragma once
// The automation driver's view of the UI: "text", "texts", "click" and "type", answering from what a
// player can see and press. Install also hooks the audio backend into the frame.
namespace sa {

class UiDriverCommands {
public:
    // Registers the commands and the per-frame audio step (again after an engine reset).
    static void Install();
};

}  // namespace sa
