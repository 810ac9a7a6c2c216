#pragma once
// A player's hand on the UI: a press lights the control under it, moving the pointer far enough
// turns the press into a drag of the list under it (the control is let go, so the release clicks
// nothing), letting go clicks the control only when the pointer comes up on the one it went down on,
// a press on a scroll bar's track moves its handle under the pointer (and drags it along), and a
// wheel turn scrolls the list under the pointer. The window layer and the automation driver
// each feed one, so a test's hand does what a player's does.
#include "platform/engine_math.h"
#include "platform/engine_object.h"

namespace sa {

class ScrollRect;
class Scrollbar;
class Selectable;

class UiPointer {
public:
    // Screen points are pixels with the origin at the bottom-left; `time` is seconds on a steady clock
    // (the frame's time: events of one frame share it).
    // The pointer went down; answers the control it presses, if any.
    Selectable* Down(Vec2 at, int pointer, double time);
    void Move(Vec2 at, int pointer, double time);
    // The pointer came up; answers the control the release clicks, if any. A text input is answered
    // without being pressed (the caller starts its edit); any other control has been pressed.
    Selectable* Up(Vec2 at, int pointer, double time);
    // A wheel turn over the point (steps, y positive away from the player); answers whether a list took it.
    bool Wheel(Vec2 at, Vec2 steps);
    // Lets go of everything without clicking.
    void Cancel();

    bool down() const { return _pointer >= 0; }
    bool dragging() const { return _dragging; }
    // How far the pointer must travel before a press becomes a drag, in pixels.
    static float DragThreshold();
    // The list a hand at the point would move: under the topmost hit, or the one whose view holds the
    // point when nothing of its own lies over it.
    static ScrollRect* ListAt(Vec2 at);

private:
    void MoveBar(Vec2 at);

    Ref<Selectable> _pressed;
    Ref<Scrollbar> _bar;
    Ref<ScrollRect> _list;
    int _pointer = -1;
    Vec2 _start{0.0f};
    Vec2 _last{0.0f};
    double _lastTime = 0.0;
    Vec2 _velocity{0.0f};   // canvas units per second, smoothed over the last moves
    Vec2 _unsampled{0.0f};  // movement since the last velocity sample
    bool _dragging = false;
};

}  // namespace sa
