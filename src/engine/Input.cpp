/*
 * Collects key, button, mouse and touch input and answers queries about it. Key and button setters
 * only queue events; BeginInputFrame replays the queue into held, down and up flags and then moves
 * the two smoothed axes. Mouse position and touches skip the queue and are visible at once.
 * Everything lives in one InputState without locking, so setters, queries and the frame step
 * belong on the same thread.
 */
#include "platform/engine_input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/Internal.h"

namespace sa {

namespace {

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = 3;
// Axis units per second: going from 0 to 1 takes a third of a second.
constexpr float kAxisSpeed = 3.0f;

struct KeyName {
    KeyCode key;
    std::string_view name;
};

// Names must be lower case, because KeyFromName lowers its input before comparing. Order matters
// where a key appears twice: NameOf keeps the first entry, so Return reads back as "return" while
// "enter" is accepted as input.
constexpr KeyName kNamed[] = {
    {KeyCode::Space, "space"},         {KeyCode::Return, "return"},       {KeyCode::Return, "enter"},
    {KeyCode::Escape, "escape"},       {KeyCode::Backspace, "backspace"}, {KeyCode::Tab, "tab"},
    {KeyCode::Delete, "delete"},       {KeyCode::UpArrow, "up"},          {KeyCode::DownArrow, "down"},
    {KeyCode::LeftArrow, "left"},      {KeyCode::RightArrow, "right"},    {KeyCode::LeftShift, "left shift"},
    {KeyCode::RightShift, "right shift"}, {KeyCode::LeftControl, "left ctrl"}, {KeyCode::RightControl, "right ctrl"},
    {KeyCode::LeftAlt, "left alt"},    {KeyCode::RightAlt, "right alt"},
};

struct Event {
    enum Kind { Key, Button } kind;
    int index;
    bool down;
};

struct InputState {
    // held lasts until a release is applied; down and up describe only the changes made by the
    // latest BeginInputFrame.
    std::array<bool, kKeys> held{}, down{}, up{};
    std::array<bool, kButtons> buttonHeld{}, buttonDown{}, buttonUp{};
    std::vector<Event> pending;
    Vec2 mouse{0.0f};
    std::vector<Touch> touches;
    float horizontal = 0.0f, vertical = 0.0f;
};

InputState& State() {
    static InputState s;
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool Held(KeyCode k) { return State().held[static_cast<std::size_t>(k)]; }

float RawAxis(bool horizontal) {
    const bool neg = horizontal ? (Held(KeyCode::LeftArrow) || Held(KeyCode::A)) : (Held(KeyCode::DownArrow) || Held(KeyCode::S));
    const bool pos = horizontal ? (Held(KeyCode::RightArrow) || Held(KeyCode::D)) : (Held(KeyCode::UpArrow) || Held(KeyCode::W));
    // Opposite keys cancel out: LeftArrow with D gives 1 - 1 = 0.
    return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
}

int AxisIndex(std::string_view axis) {
    if (axis == "Horizontal") return 0;
    if (axis == "Vertical") return 1;
    return -1;
}

float StepAxis(float current, float target, float dt) {
    if (target != 0.0f && current != 0.0f && (target > 0.0f) != (current > 0.0f)) current = 0.0f;  // snap
    const float step = kAxisSpeed * dt;
    if (std::abs(target - current) <= step) return target;
    return current + (target > current ? step : -step);
}

// Guards the array lookups: a key that passes can index the kKeys-sized arrays.
bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }

}  // namespace

std::optional<KeyCode> Input::KeyFromName(std::string_view name) {
    const std::string n = Lower(name);
    // Relies on the letter codes being consecutive from A, as the digits and function keys below
    // are from their first code.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (n[0] - '0'));
    }
    // A lone "f" was already taken as a letter. "f5" parses to 5 and gives F1 + 4, while "f0" and
    // "f13" give nothing. No entry in kNamed starts with "f", so returning early hides none of
    // them.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
        int f = 0;
        for (std::size_t i = 1; i < n.size(); ++i) {
            if (n[i] < '0' || n[i] > '9') return std::nullopt;
            f = f * 10 + (n[i] - '0');
        }
        if (f >= 1 && f <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + f - 1);
        return std::nullopt;
    }
    for (const auto& k : kNamed) {
        if (k.name == n) return k.key;
    }
    return std::nullopt;
}

std::string_view Input::NameOf(KeyCode key) {
    // Built on the first call and kept for the life of the program, so the returned views stay
    // valid. A valid key without a name gives an empty view, as an invalid key does.
    static const std::array<std::string, kKeys> names = [] {
        std::array<std::string, kKeys> out;
        for (int i = 0; i < 26; ++i) out[static_cast<std::size_t>(static_cast<int>(KeyCode::A) + i)] = std::string(1, static_cast<char>('a' + i));
        for (int i = 0; i < 10; ++i) out[static_cast<std::size_t>(static_cast<int>(KeyCode::Alpha0) + i)] = std::string(1, static_cast<char>('0' + i));
        for (int i = 0; i < 12; ++i) out[static_cast<std::size_t>(static_cast<int>(KeyCode::F1) + i)] = "f" + std::to_string(i + 1);
        for (const auto& k : kNamed) {
            auto& slot = out[static_cast<std::size_t>(k.key)];
            if (slot.empty()) slot = std::string(k.name);
        }
        return out;
    }();
    return ValidKey(key) ? std::string_view(names[static_cast<std::size_t>(key)]) : std::string_view{};
}

bool Input::GetKey(KeyCode key) { return ValidKey(key) && State().held[static_cast<std::size_t>(key)]; }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && State().down[static_cast<std::size_t>(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && State().up[static_cast<std::size_t>(key)]; }
bool Input::GetKey(std::string_view name) {
    const auto k = KeyFromName(name);
    return k && GetKey(*k);
}
bool Input::GetKeyDown(std::string_view name) {
    const auto k = KeyFromName(name);
    return k && GetKeyDown(*k);
}
bool Input::GetKeyUp(std::string_view name) {
    const auto k = KeyFromName(name);
    return k && GetKeyUp(*k);
}
// Looks at held keys and mouse buttons; touches do not count.
bool Input::anyKey() {
    const auto& s = State();
    return std::any_of(s.held.begin(), s.held.end(), [](bool b) { return b; }) ||
           std::any_of(s.buttonHeld.begin(), s.buttonHeld.end(), [](bool b) { return b; });
}

// Axis names are case-sensitive, unlike key names, and an unknown one reads as 0.
float Input::GetAxis(std::string_view axis) {
    const int i = AxisIndex(axis);
    if (i < 0) return 0.0f;
    return i == 0 ? State().horizontal : State().vertical;
}

float Input::GetAxisRaw(std::string_view axis) {
    const int i = AxisIndex(axis);
    if (i < 0) return 0.0f;
    return RawAxis(i == 0);
}

Vec2 Input::mousePosition() { return State().mouse; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < kButtons && State().buttonHeld[static_cast<std::size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kButtons && State().buttonDown[static_cast<std::size_t>(b)]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kButtons && State().buttonUp[static_cast<std::size_t>(b)]; }
int Input::touchCount() { return static_cast<int>(State().touches.size()); }
Touch Input::GetTouch(int index) {
    const auto& t = State().touches;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(index)] : Touch{};
}

void Input::SetKey(KeyCode key, bool down) {
    // Invalid keys are dropped here, which lets BeginInputFrame index its arrays without a check.
    if (ValidKey(key)) State().pending.push_back({Event::Key, static_cast<int>(key), down});
}
void Input::SetMousePosition(const Vec2& pixels) { State().mouse = pixels; }
void Input::SetMouseButton(int button, bool down) {
    if (button >= 0 && button < kButtons) State().pending.push_back({Event::Button, button, down});
}
void Input::SetTouches(std::vector<Touch> touches) { State().touches = std::move(touches); }
// Queues releases instead of clearing the held flags, so the next BeginInputFrame raises the
// matching up flags.
void Input::ReleaseAll() {
    auto& s = State();
    for (int k = 1; k < kKeys; ++k) {
        if (s.held[static_cast<std::size_t>(k)]) s.pending.push_back({Event::Key, k, false});
    }
    for (int b = 0; b < kButtons; ++b) {
        if (s.buttonHeld[static_cast<std::size_t>(b)]) s.pending.push_back({Event::Button, b, false});
    }
}

namespace detail {

void BeginInputFrame(float dt) {
    auto& s = State();
    // Cleared before the replay so that a down or up flag lasts for a single frame.
    s.down.fill(false);
    s.up.fill(false);
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    for (const Event& e : s.pending) {
        auto i = static_cast<std::size_t>(e.index);
        auto& held = e.kind == Event::Key ? s.held[i] : s.buttonHeld[i];
        // An event that repeats the current state is skipped, so repeated presses of a held key
        // raise no second down flag.
        if (held == e.down) continue;
        // A press and a release queued for the same frame set both down and up and leave held
        // false, so a quick tap is still seen.
        held = e.down;
        if (e.kind == Event::Key) {
            (e.down ? s.down : s.up)[i] = true;
        } else {
            (e.down ? s.buttonDown : s.buttonUp)[i] = true;
        }
    }
    s.pending.clear();
    // Runs after the replay so the axes respond to keys pressed in this frame.
    s.horizontal = StepAxis(s.horizontal, RawAxis(true), dt);
    s.vertical = StepAxis(s.vertical, RawAxis(false), dt);
}

// Also drops queued events, and raises no up flags for keys that were held.
void ResetInput() { State() = InputState(); }

}  // namespace detail
}  // namespace sa
