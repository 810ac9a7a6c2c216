#pragma once
// The automation driver's hands: "press" and "release" at a path or a point, "drag" from one place to
// another over N frames, "scroll" the wheel at a place, and "list" to read a scrolling list's state.
// Points are screen pixels from the top-left with y down, as a screenshot and `find`'s rect count
// them; a move "by" [dx, dy] too (dy positive downwards). A path stands for the middle of its
// object's part on the screen.
namespace sa {

class PointerDriverCommands {
public:
    // Registers the commands (again after an engine reset), with a fresh hand.
    static void Install();
};

}  // namespace sa
