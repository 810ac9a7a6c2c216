#pragma once
// The match's authored content: the 30 snake templates in catalogue order, food and critter kinds,
// the seven zone templates, the bot and player templates, and the match scene "GameScene222".
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine_math.h"

namespace sa {

class ArenaContent {
public:
    static constexpr std::string_view kSceneName = "GameScene222";
    static constexpr int kSceneBuildIndex = 2;
    static constexpr std::string_view kPlayerTemplate = "Player";
    static constexpr std::string_view kBotTemplate = "Bot/Agent";
    static constexpr std::string_view kSnakePieceTemplate = "SnakePiece";

    // The walkable floor (x, z) inside the walls.
    static constexpr Vec2 kFloorMin{-62.0f, -165.0f};
    static constexpr Vec2 kFloorMax{80.0f, 36.0f};

    // Tunables of every snake template.
    static constexpr int kBeginSize = 15;
    static constexpr float kScaleChangeAmount = 0.01f;
    static constexpr float kHeadRadius = 0.3f;
    static constexpr float kBodyRadius = 0.25f;
    static constexpr float kFoodRadius = 0.2f;

    // Registers every template and the match scene (again after an engine reset).
    static void Register();
    // The template paths of the snakes, in catalogue order.
    static std::vector<std::string> SnakeTemplatePaths();
    static void RegisterTemplates();
    static void RegisterScene();
};

}  // namespace sa
