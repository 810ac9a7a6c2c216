/*
 * Turns each input event into calls on Input, the UI's pointer model and the text field being
 * edited, and keeps the touch list between frames. A frame runs BeginFrame, then Feed for each
 * event, then EndFrame, which passes the touch list on if it changed. The hovered control and the
 * edited field are remembered across events; while a field is being edited, key presses go to
 * EditKey instead of the game. Requests that concern the window are returned to Feed's caller.
 */
#include "render/InputBridge.h"

#include <algorithm>

#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiQuery.h"
#include "platform/engine_time.h"

namespace sa::render {

namespace {

// The engine counts mouse buttons from 0 (left, right, middle); SDL from 1 (left, middle, right).
int EngineButton(const int sdlButton) {
    switch (sdlButton) {
        case 1: return 0;
        case 2: return 2;
        case 3: return 1;
        // Further buttons just shift by one: SDL's 4 becomes 3.
        default: return sdlButton - 1;
    }
}

// The engine's pointer positions have their origin at the bottom-left.
Vec2 ToEngine(const PointF p, const PixelSize screen) { return {p.x, static_cast<float>(screen.h) - p.y}; }

}  // namespace

void InputBridge::BeginFrame() {
    const auto before = _touches.size();
    // A finished touch stays listed until the next frame begins, so EndFrame has handed its last
    // phase over before it is dropped.
    std::erase_if(_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : _touches) {
        // A finger that sends no event this frame must not look as if it had just landed or were
        // still moving.
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) {
            t.phase = TouchPhase::Stationary;
            _touchesChanged = true;
        }
    }
    // Erasing does not set the flag itself; the changed length shows that something was removed.
    _touchesChanged = _touchesChanged || before != _touches.size();
}

void InputBridge::EndFrame() {
    if (!_touchesChanged) return;
    Input::SetTouches(_touches);
    _touchesChanged = false;
}

void InputBridge::ReleaseAll() {
    Input::ReleaseAll();
    _pointer.Cancel();
    if (Selectable* const s = _hovered.get()) s->SetHovered(false);
    _hovered = nullptr;
    // Marked rather than erased, so EndFrame still reports the cancellation; the next BeginFrame
    // removes them.
    for (Touch& t : _touches) t.phase = TouchPhase::Canceled;
    _touchesChanged = true;
}

InputBridge::WindowAction InputBridge::Feed(const InputEvent& e, const PixelSize screen) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::Quit: return WindowAction::Quit;
        case Kind::FocusLost: ReleaseAll(); return WindowAction::None;
        case Kind::KeyDown:
        case Kind::KeyUp: {
            const bool down = e.kind == Kind::KeyDown;
            // Only presses are swallowed. Releases still reach Input, or a key held when the edit
            // began would stay down there.
            if (down && _editing) {
                EditKey(e.key);
                return WindowAction::None;  // typing is not steering
            }
            // Without the repeat check, holding the key would keep switching back and forth.
            if (down && e.key == "f11" && !e.repeat) return WindowAction::ToggleFullscreen;
            if (const auto key = Input::KeyFromName(e.key)) Input::SetKey(*key, down);
            return WindowAction::None;
        }
        case Kind::TextInput: TypeText(e.text); return WindowAction::None;
        case Kind::Wheel: Wheel(e.wheel); return WindowAction::None;
        case Kind::PointerDown:
        case Kind::PointerMove:
        case Kind::PointerUp: {
            const Vec2 at = ToEngine(e.position, screen);
            if (e.pointer > 0) {
                auto it = std::find_if(_touches.begin(), _touches.end(), [&](const Touch& t) { return t.fingerId == e.pointer; });
                // A move or lift of a finger that is not listed adds no touch, as can happen once
                // ReleaseAll and BeginFrame have cleared the list.
                if (e.kind == Kind::PointerDown && it == _touches.end()) {
                    _touches.push_back(Touch{e.pointer, at, TouchPhase::Began});
                } else if (it != _touches.end()) {
                    it->position = at;
                    it->phase = e.kind == Kind::PointerUp ? TouchPhase::Ended : TouchPhase::Moved;
                }
                _touchesChanged = true;
                // The first finger stands in for the mouse, as games written for both expect.
                if (e.pointer != 1) return WindowAction::None;
            }
            Input::SetMousePosition(at);
            if (e.kind == Kind::PointerMove) {
                _pointer.Move(at, e.pointer, Time::unscaledTime());
                // Just the mouse hovers; a finger's moves leave the hovered control alone.
                if (e.pointer == 0) Hover(at);
                return WindowAction::None;
            }
            // A finger counts as button 0, the left one.
            const int button = e.pointer > 0 ? 0 : EngineButton(e.button);
            Input::SetMouseButton(button, e.kind == Kind::PointerDown);
            if (button == 0) {
                if (e.kind == Kind::PointerDown) {
                    PointerDown(at, e.pointer);
                } else {
                    PointerUp(at, e.pointer);
                }
            }
            return WindowAction::None;
        }
        default: return WindowAction::None;
    }
}

void InputBridge::PointerDown(const Vec2 at, const int pointer) {
    // The press goes to the pointer model first, since its answer tells whether the edited field
    // was hit or something else was.
    Selectable* const target = _pointer.Down(at, pointer, Time::unscaledTime());
    if (InputField* const field = _editing.get(); field != nullptr && target != field) {
        field->Type(field->text());  // leaving the field ends its edit
        _editing = nullptr;
    }
}

void InputBridge::PointerUp(const Vec2 at, const int pointer) {
    Selectable* const clicked = _pointer.Up(at, pointer, Time::unscaledTime());
    // Editing starts on release, and only if the control clicked is a usable text field; the cast
    // gives null for other controls and for no control.
    if (auto* const field = dynamic_cast<InputField*>(clicked); field != nullptr && field->IsUsable()) {
        field->ActivateInputField();
        _editing = field;
    }
}

void InputBridge::Wheel(const float steps) { _pointer.Wheel(Input::mousePosition(), {0.0f, steps}); }

void InputBridge::Hover(const Vec2 at) {
    Selectable* const now = UiQuery::SelectableAt(at);
    Selectable* const before = _hovered.get();
    // While the pointer stays on one control nothing is called. On a change the old control is
    // told before the new one.
    if (now == before) return;
    if (before != nullptr) before->SetHovered(false);
    if (now != nullptr) now->SetHovered(true);
    _hovered = now;
}

void InputBridge::TypeText(const std::string& text) {
    InputField* const field = _editing.get();
    // If the field is gone or has lost focus, the text is dropped and the edit ends.
    if (field == nullptr || !field->isFocused()) {
        _editing = nullptr;
        return;
    }
    field->SetText(field->text() + text);
}

void InputBridge::EditKey(const std::string& key) {
    InputField* const field = _editing.get();
    if (field == nullptr) return;
    if (key == "backspace") {
        std::string text = field->text();
        // Remove one whole UTF-8 character.
        while (!text.empty()) {
            const auto last = static_cast<unsigned char>(text.back());
            text.pop_back();
            // Bytes of the form 10xxxxxx continue a character, so removal goes on until another
            // kind is taken. For "é" (C3 A9), A9 continues, then C3 stops the loop.
            if ((last & 0xC0u) != 0x80u) break;
        }
        field->SetText(std::move(text));
    } else if (key == "return" || key == "escape") {
        field->Type(field->text());
        _editing = nullptr;
    }
}

}  // namespace sa::render
