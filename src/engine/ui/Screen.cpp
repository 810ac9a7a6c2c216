#include "engine/ui/Screen.h"

#include <algorithm>

namespace sa {
namespace {

struct ScreenState {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = 96.0f;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }

void Screen::SetSize(const int width, const int height) {
    State().width = std::max(1, width);
    State().height = std::max(1, height);
}

void Screen::SetDpi(const float dpi) { State().dpi = dpi > 0.0f ? dpi : 96.0f; }

}  // namespace sa
