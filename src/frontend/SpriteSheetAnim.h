#pragma once
// The animated preview of the snake in front of the strip: plays that snake's sprite sheet at 47
// frames per second. It comes from the "snake-anim" content bundle.
#include <array>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace sa {

class CustomMenu;

class SpriteSheetAnim : public Component {
public:
    static constexpr int kSheets = 30;

    Ref<CustomMenu> customMenu;
    Ref<Image> mImage;
    std::array<std::vector<Sprite>, kSheets> snakes;  // snake1 ... snake30, in strip order
    float timePerFrame = 0.021276595f;
    float elapsedTime = 0.0f;
    int currentFrame = 0;
    float AnimSpeed = 1.0f;
    int snakeType = 0;

    void Awake() override;
    Task Start() override;
    void Update() override;

private:
    void SetSprite();
};

// Fetches the preview from its bundle and places it, centred, under this object.
class SpriteSheetAnimLoad : public Component {
public:
    static constexpr const char* kBundle = "snake-anim";
    static constexpr const char* kAsset = "SnakeSpriteSheetAnim";

    Ref<Transform> content;  // carries the strip's CustomMenu

    Task Start() override;
};

}  // namespace sa

namespace sa {
// Registers how a bundle's "SpriteSheetAnim" asset becomes a preview object: an image and the
// component, with one sprite per frame cut from the bundle's pages.
void RegisterSpriteSheetAnimKind();
}  // namespace sa
