#pragma once
// Inside a popup's shade that fills its canvas: keeps the element on the very rectangle its panel
// takes on that canvas (margin, the device's insets, the top rows and the banner's band included), so
// a popup's box stands where it would on the panel. It follows the panel whenever the screen changes,
// hidden or not, as the panels themselves are arranged.
#include "platform/engine.h"
#include "platform/ui.h"

namespace sa::content {

class PanelStage : public Component {
public:
    PanelStage() = default;
    PanelStage(const PanelStage& other);  // a clone listens for itself
    PanelStage& operator=(const PanelStage&) = delete;
    ~PanelStage() override;

    // Takes `panel`'s rectangle now and after every change of the screen.
    void Follow(RectTransform& panel);
    void OnEnable() override;

private:
    void Match();
    void Listen();

    Ref<RectTransform> _panel;
    int _listener = 0;
};

}  // namespace sa::content
