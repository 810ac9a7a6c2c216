/*
 * Drives two card strips through their scrollbars, shows a card's info text and turns held
 * controls into events, mostly by polling once per frame. The snapping strip follows the bar while
 * a press is down, then eases the bar toward the card whose window holds ScrollPos. Next and
 * Previous only change posBtn and ScrollPos, and the following Updates carry out the movement.
 */
#include "frontend/CustomMenu.h"

#include "frontend/SceneNames.h"
#include "platform/engine_input.h"
#include "platform/settings_store.h"

namespace sa {

namespace {
float Lerp(const float a, const float b, const float t) { return a + (b - a) * t; }

Scrollbar* BarOf(const Ref<GameObject>& object) { return object ? object->GetComponent<Scrollbar>() : nullptr; }
}  // namespace

Scrollbar* CustomMenu::Bar() const { return BarOf(ScrollBar); }

void CustomMenu::Update() {
    const int n = transform().childCount();
    Pos.assign(static_cast<std::size_t>(n), 0.0f);
    if (n < 2) return;  // a strip needs two cards to have a step
    // Five cards give a step of 0.25 and a half step of 0.125, so the card at 0.5 owns the range
    // from 0.375 to 0.625.
    const float d = 1.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i) Pos[static_cast<std::size_t>(i)] = d * static_cast<float>(i);
    const float h = d * 0.5f;
    Scrollbar* const bar = Bar();
    const bool held = Input::GetMouseButton(0) || Input::touchCount() > 0;
    if (held) {
        // ScrollPos is read from the bar only during a press. After release it keeps its last
        // value, so the chosen card stays the same while the bar eases toward it.
        if (bar) ScrollPos = bar->value();
    } else {
        for (int i = 0; i < n; ++i) {
            const float p = Pos[static_cast<std::size_t>(i)];
            if (ScrollPos < p + h && ScrollPos > p - h) {
                // Each frame covers a tenth of the remaining distance: from 0 toward 0.5 the bar
                // goes to 0.05, then 0.095.
                if (bar) bar->SetValue(Lerp(bar->value(), p, 0.1f));
                posBtn = i;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const float p = Pos[static_cast<std::size_t>(i)];
        if (!(ScrollPos < p + h && ScrollPos > p - h)) continue;
        for (int j = 0; j < n; ++j) {
            Transform& card = *transform().GetChild(j);
            const Vec3 s = card.localScale();
            const float target = j == i ? 1.0f : 0.6f;
            card.SetLocalScale({Lerp(s.x, target, 0.1f), Lerp(s.y, target, 0.1f), s.z});
        }
    }
}

void CustomMenu::Next() {
    // The cast to int turns an empty Pos into -1, so a call before the first Update does nothing;
    // unsigned arithmetic would wrap to a huge bound.
    if (posBtn < static_cast<int>(Pos.size()) - 1) {
        ++posBtn;
        ScrollPos = Pos[static_cast<std::size_t>(posBtn)];
    }
}

void CustomMenu::Previous() {
    // The upper check matters when cards were removed since posBtn was set, because Pos is rebuilt
    // from the current child count.
    if (posBtn >= 1 && posBtn - 1 < static_cast<int>(Pos.size())) {
        --posBtn;
        ScrollPos = Pos[static_cast<std::size_t>(posBtn)];
    }
}

Task CustomMenuAch::Start() {
    rightMove = leftMove = false;
    return {};
}

void CustomMenuAch::Update() {
    Scrollbar* const bar = BarOf(ScrollBar);
    if (!bar) return;
    if (rightMove) bar->SetValue(bar->value() + 0.001f);
    if (leftMove) bar->SetValue(bar->value() - 0.001f);
}

void SnakeInfoText::showText() {
    SettingsStore::SetString(keys::kSnakeInfoText, snakeInfoText);
    StartTask(ShowNextFrame());
}

Task SnakeInfoText::ShowNextFrame() {
    // The text is read back from the store a frame later, so if two cards ask within one frame,
    // the last one's text is shown.
    co_await NextFrame{};
    if (snakeInfoPanel) snakeInfoPanel->SetActive(true);
    if (infoText) infoText->SetText(SettingsStore::GetString(keys::kSnakeInfoText));
}

void SnakeInfoText::closeInfo() {
    if (snakeInfoPanel) snakeInfoPanel->SetActive(false);
}

}  // namespace sa

namespace sa {

void HoldButton::Awake() {
    if (auto* button = GetComponent<Button>()) {
        const Ref<HoldButton> self = this;
        button->onClick.AddListener([self] {
            if (self) self->_clicked = true;
        });
    }
}

void HoldButton::Update() {
    const auto* control = GetComponent<Selectable>();
    const bool pressed = control && control->pressed() && control->IsUsable();
    // A click that ends a hold already seen has _wasPressed set and gets its release below;
    // without that test it would fire a second press and release.
    if (_clicked && !pressed && !_wasPressed) {
        // Pressed and let go between two frames.
        if (onDown) onDown();
        if (onUp) onUp();
    }
    _clicked = false;
    if (pressed && !_wasPressed && onDown) onDown();
    if (!pressed && _wasPressed && onUp) onUp();
    _wasPressed = pressed;
}

}  // namespace sa
