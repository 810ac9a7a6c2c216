/*
 * Turns one input source per frame into the axes, then moves the knob to match. ReadAxes tries
 * held axes first, then the first touch, the left mouse button and last the keys. _mode and
 * _origin carry a press from frame to frame.
 */
#include "platform/joystick.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "platform/engine_driver.h"

#include "platform/ui.h"

namespace sa {

void Joystick::SetAxes(const float h, const float v) { _fed = Shape(Vec2{h, v}); }

Vec2 Joystick::Shape(Vec2 axes) const {
    const float length = glm::length(axes);
    if (length < deadZone) return Vec2{0.0f};
    // Scaling both axes keeps the direction: keys (1, 1) become about (0.71, 0.71).
    if (length > 1.0f) axes /= length;
    return axes;
}

Vec2 Joystick::ReadPointer(const Vec2& pointer, const bool pressedNow) {
    // The mode is chosen once per press, so a drag that crosses the middle stays a drag.
    if (pressedNow || _mode == Mode::None) {
        _mode = pointer.x < static_cast<float>(Screen::width()) * 0.5f ? Mode::Drag : Mode::Steer;
        _origin = pointer;
    }
    // With radius 120, dragging 60 pixels right gives 0.5.
    if (_mode == Mode::Drag) return Shape((pointer - _origin) / radius);
    const Vec2 centre{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f};
    const Vec2 towards = pointer - centre;
    const float length = glm::length(towards);
    // Steering is full deflection whatever the distance; within one pixel of the centre it is
    // zero, which also avoids dividing by zero.
    return length > 1.0f ? towards / length : Vec2{0.0f};
}

void Joystick::Update() {
    _axes = ReadAxes();
    ShowKnob();
}

Vec2 Joystick::ReadAxes() {
    if (_fed) return *_fed;
    if (Input::touchCount() > 0) {
        const Touch touch = Input::GetTouch(0);
        return ReadPointer(touch.position, touch.phase == TouchPhase::Began);
    }
    if (Input::GetMouseButton(0)) return ReadPointer(Input::mousePosition(), Input::GetMouseButtonDown(0));
    // Forgetting the mode here lets the next press pick its own mode and origin.
    _mode = Mode::None;
    return Shape(Vec2{Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical")});
}

void Joystick::ShowKnob() const {
    if (knob) knob->SetAnchoredPosition(_axes * knobTravel);
}

void Joystick::RegisterDriverCommand() {
    DriverCommands::Register("joystick", [](const nlohmann::json& request, nlohmann::json& reply) {
        const auto number = [&](const char* key) {
            const auto it = request.find(key);
            if (it == request.end() || !it->is_number()) throw DriverError(std::string("\"") + key + "\" must be a number");
            return it->get<float>();
        };
        const float h = number("h"), v = number("v");
        const Ref<GameObject> stick = GameObject::FindWithTag("Joystick");
        Joystick* joystick = stick ? stick->GetComponent<Joystick>() : nullptr;
        if (!joystick) throw DriverError("no joystick in the scene");
        // Only exact zeros release; with deadZone 0.1, h 0.05 and v 0 hold the stick at zero.
        if (h == 0.0f && v == 0.0f) {
            joystick->ClearAxes();
        } else {
            joystick->SetAxes(h, v);
        }
        reply["h"] = h;
        reply["v"] = v;
    });
}

}  // namespace sa
