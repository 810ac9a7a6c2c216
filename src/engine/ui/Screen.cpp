/*
 * Keeps one shared screen state and tells listeners when its size or insets change. The setters
 * for these bring the input into range, return early if nothing differs, and store before calling
 * Notify, so a listener reads the new values.
 */
#include "engine/ui/Screen.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sa {
namespace {

struct ScreenState {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = 96.0f;
    ScreenInsets insets;
    // Ids start at 1, which leaves 0 free for callers to mean "not listening".
    int nextListener = 1;
    std::vector<std::pair<int, std::function<void()>>> listeners;
};

// Built on first use, so it is ready even for calls made during static initialisation.
ScreenState& State() {
    static ScreenState state;
    return state;
}

void Notify() {
    // A listener may add or remove listeners while it runs; walk a copy of the ids.
    std::vector<int> ids;
    for (const auto& [id, f] : State().listeners) ids.push_back(id);
    for (const int id : ids) {
        auto& listeners = State().listeners;
        // Looking each id up again skips a listener that an earlier one removed; one added during
        // the walk waits for the next change.
        const auto it = std::find_if(listeners.begin(), listeners.end(), [id](const auto& l) { return l.first == id; });
        if (it != listeners.end()) {
            // Call a copy: the listener may remove itself or make the vector reallocate, which
            // would destroy the function while it runs.
            const std::function<void()> listener = it->second;
            listener();
        }
    }
}

}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }
bool Screen::portrait() { return State().height > State().width; }
ScreenInsets Screen::safeInsets() { return State().insets; }

void Screen::SetSize(const int width, const int height) {
    const int w = std::max(1, width);
    const int h = std::max(1, height);
    if (w == State().width && h == State().height) return;
    State().width = w;
    State().height = h;
    Notify();
}

// A new dpi is stored without notifying listeners.
void Screen::SetDpi(const float dpi) { State().dpi = dpi > 0.0f ? dpi : 96.0f; }

void Screen::SetSafeInsets(const ScreenInsets insets) {
    const ScreenInsets clean{std::max(0.0f, insets.left), std::max(0.0f, insets.right), std::max(0.0f, insets.bottom),
                             std::max(0.0f, insets.top)};
    if (clean == State().insets) return;
    State().insets = clean;
    Notify();
}

int Screen::AddChangeListener(std::function<void()> listener) {
    const int id = State().nextListener++;
    State().listeners.emplace_back(id, std::move(listener));
    return id;
}

void Screen::RemoveChangeListener(const int id) {
    std::erase_if(State().listeners, [id](const auto& l) { return l.first == id; });
}

}  // namespace sa
