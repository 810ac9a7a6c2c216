#pragma once
// The automation driver's hands: "press" and "release" at a path or a point, "drag" from one place to
// another over N frames, "scroll" the wheel at a place, and "list" to read a scrolling list's state.
// Points are screen pixels with the origin at the bottom-left, as the UI model counts them; a path
// stands for the middle of its object's part on the screen.
namespace sa {

class PointerDriverCommands {
public:
    // Registers the commands (again after an engine reset), with a fresh hand.
    static void Install();
};

}  // namespace sa
