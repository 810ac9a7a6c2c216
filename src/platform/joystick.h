#pragma once
// The on-screen joystick: horizontal and vertical axes in -1..1. A drag that starts on the left half
// of the screen moves the stick from where it began; holding the mouse elsewhere steers towards the
// pointer from the screen's centre; the arrow and WASD keys feed the same axes. Tools and the
// automation driver can set the axes directly. The knob, when given, shows the axes on screen.
#include <optional>

#include "platform/engine.h"

namespace sa {

class RectTransform;

class Joystick : public Component {
public:
    float radius = 120.0f;   // pixels of drag for a full deflection
    float deadZone = 0.1f;   // shorter deflections read as 0
    Ref<RectTransform> knob;  // the stick's knob, moved off its centre as the axes read
    float knobTravel = 64.0f; // canvas units of knob movement at full deflection

    float Horizontal() const { return _axes.x; }
    float Vertical() const { return _axes.y; }

    // Holds the axes at these values until ClearAxes (automation, autopilot).
    void SetAxes(float h, float v);
    void ClearAxes() { _fed.reset(); }

    void Update() override;

    // The automation driver's {"cmd":"joystick","h":H,"v":V}: holds the axes of the joystick tagged
    // "Joystick" (both 0 releases it to the pointer and keys).
    static void RegisterDriverCommand();

private:
    enum class Mode { None, Drag, Steer };
    Vec2 ReadPointer(const Vec2& pointer, bool pressedNow);
    Vec2 Shape(Vec2 axes) const;
    Vec2 ReadAxes();
    void ShowKnob() const;

    Vec2 _axes{0.0f};
    Vec2 _origin{0.0f};
    Mode _mode = Mode::None;
    std::optional<Vec2> _fed;
};

}  // namespace sa
