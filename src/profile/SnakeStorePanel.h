#pragma once
// The list of every snake in the menu: owned snakes get a select button, the others their info block.
#include "platform/engine.h"
#include "platform/ui.h"

namespace sa {

class SnakeStorePanel : public Component {
public:
    Ref<ScrollRect> snakesSRect;

    void OnEnable() override;
    void RefreshButtons();
    void OnSelectButtonClickedHandler(const std::string& p_snakeId);

private:
    bool _isInitialized = false;
};

}  // namespace sa
