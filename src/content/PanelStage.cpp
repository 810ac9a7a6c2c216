#include "content/PanelStage.h"

namespace sa::content {

PanelStage::PanelStage(const PanelStage& other) : Component(other), _panel(other._panel) { Listen(); }

PanelStage::~PanelStage() {
    if (_listener != 0) Screen::RemoveChangeListener(_listener);
}

void PanelStage::Follow(RectTransform& panel) {
    _panel = &panel;
    Listen();
    Match();
}

void PanelStage::OnEnable() { Match(); }

void PanelStage::Match() {
    auto* rect = GetComponent<RectTransform>();
    if (!rect || !_panel) return;
    // The shade spans the canvas exactly, so the panel's own anchors, pivot, size and position give
    // the same rectangle here as they do on the canvas.
    rect->pivot = _panel->pivot;
    rect->sizeDelta = _panel->sizeDelta;
    rect->SetAnchors(_panel->anchorMin, _panel->anchorMax);
    rect->SetAnchoredPosition(_panel->anchoredPosition());
}

void PanelStage::Listen() {
    // Registered after the panel's own layout, so it is heard after the panel has moved.
    if (_listener == 0) _listener = Screen::AddChangeListener([this] { Match(); });
}

}  // namespace sa::content
