#pragma once
// The play panel's owned-snake chooser: two arrows step through the snakes the player owns, and
// each step becomes the selection used in the next match.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace sa {

struct SnakeSpriteData {
    std::string id;
    Sprite headSprite;
};

class CharsSellection : public Component {
public:
    Ref<Image> selectedSnakeImage;
    std::vector<SnakeSpriteData> snakeSpriteDataCollection;
    Ref<GameObject> previousButtonGObj;
    Ref<GameObject> nextButtonGObj;

    // Opening: runs each time the widget becomes active.
    void OnEnable() override;
    void OnNextButtonClickedHandler();
    void OnPreviousButtonClickedHandler();
    // Puts the id's head picture in the image; an id without an entry keeps the previous picture.
    void ShowSnake(const std::string& id);

    std::int32_t spriteIndex() const { return _spriteIndex; }

private:
    void SelectAt(std::int32_t index);

    std::int32_t _spriteIndex = -1;
    std::vector<std::string> _availableSnakesIdCollection;
};

}  // namespace sa
